/*
 * Tests the INI helpers. ReadIniValue looks up one value by section and key in any letter case,
 * and WriteIniValue rewrites one key in place while keeping every other byte of the file. IniFile
 * parses bytes once and finds sections by name. The read and write cases are tables of file bytes
 * and expected results, each written to a temporary file first. The write cases check the exact
 * bytes afterwards and read the value back, so the reader and writer must agree on which section
 * is meant. Together the cases cover trimming, quotes, value length, line ends, byte-order marks,
 * Windows-1252 and case folding beyond ASCII.
 */
#include "support/test_support.h"
#include "textio/ini_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::readFile;

namespace {

struct ReadCase {
    const char *label;
    QByteArray file;
    const char *section;
    const char *key;
    QString expected;
};

// Builds a string of n copies of one Latin-1 character, for the expected value of the long-value
// case.
QString repeated(char c, int n)
{
    return QString(n, QChar::fromLatin1(c));
}

// The value is 800 'a' characters long, so the 749-character cut can be seen.
QByteArray longValueFile()
{
    return "[s]\r\nk=" + QByteArray(800, 'a') + "\r\n";
}

} // namespace

TEST(ReadIniValue, FollowsThePrivateProfileRules)
{
    // Only the first matching section and the first matching key count, and anything after the
    // first '=' belongs to the value. A value loses a pair of matching enclosing quotes but keeps
    // a single or mismatched quote. For example, "\"text'" stays as it is.
    const ReadCase cases[] = {
        {"plain", "[s]\r\nk=v\r\n", "s", "k", QStringLiteral("v")},
        {"section and key in any case", "[Settings]\r\nUSERNAME=Ann\r\n", "SETTINGS", "username",
         QStringLiteral("Ann")},
        {"key asked in upper case is looked up lower", "[s]\r\nkey=v\r\n", "s", "KEY",
         QStringLiteral("v")},
        {"blanks around key and value", "[ s ]\r\n  k  =   v w  \r\n", "s", "k",
         QStringLiteral("v w")},
        {"first key wins", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", QStringLiteral("1")},
        {"first section wins", "[s]\r\na=1\r\n[S]\r\na=2\r\nb=3\r\n", "s", "b", QString()},
        {"value after the first equals sign", "[s]\r\nk=a=b\r\n", "s", "k", QStringLiteral("a=b")},
        {"enclosing quotes are dropped", "[s]\r\nk=\"quoted text\"\r\n", "s", "k",
         QStringLiteral("quoted text")},
        {"inner quotes stay", "[s]\r\nk=say \"hi\"\r\n", "s", "k", QStringLiteral("say \"hi\"")},
        {"two double quotes are empty", "[s]\r\nk=\"\"\r\n", "s", "k", QString()},
        {"two single quotes are empty", "[s]\r\nk=''\r\n", "s", "k", QString()},
        {"a lone quote stays", "[s]\r\nk=\"\r\n", "s", "k", QStringLiteral("\"")},
        {"quotes that differ stay", "[s]\r\nk=\"text'\r\n", "s", "k", QStringLiteral("\"text'")},
        {"an opening quote alone stays", "[s]\r\nk='text\r\n", "s", "k", QStringLiteral("'text")},
        {"an 800-character value is cut to 749", longValueFile(), "s", "k", repeated('a', 749)},
        {"missing key", "[s]\r\nk=v\r\n", "s", "x", QString()},
        {"missing section", "[s]\r\nk=v\r\n", "t", "k", QString()},
        {"empty file", "", "s", "k", QString()},
        {"LF line ends", "[s]\nk=v\nj=w\n", "s", "j", QStringLiteral("w")},
        {"no line end at all", "[s]\r\nk=v", "s", "k", QStringLiteral("v")},
        {"key before any section is ignored", "k=v\r\n[s]\r\n", "s", "k", QString()},
        {"binary junk around", QByteArray("\x00\xff\x01[s]\r\n\x00k=v\r\nk=\x02\r\n", 20), "s", "k",
         QString()},
        {"Windows-1252 bytes", "[s]\r\nk=caf\xe9 \x80\r\n", "s", "k",
         QStringLiteral("caf\u00e9 \u20ac")},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF[s]\r\nk=caf\xc3\xa9\r\n", "s", "k",
         QStringLiteral("caf\u00e9")},
        {"a name beyond ASCII only in its last bytes", "[Caf\xe9]\r\nk=v\r\n", "CAF\xc9", "k",
         QStringLiteral("v")},
        {"the same in UTF-8", "\xEF\xBB\xBF[Caf\xc3\xa9]\r\nk=v\r\n", "caf\xe9", "k",
         QStringLiteral("v")},
        {"a key beyond ASCII in other case", "[s]\r\nCaf\xe9=v\r\n", "s", "CAF\xc9",
         QStringLiteral("v")},
        {"the same in UTF-8", "\xEF\xBB\xBF[s]\r\nCAF\xc3\x89=v\r\n", "s", "caf\xe9",
         QStringLiteral("v")},
    };
    QTemporaryDir dir;
    for (const ReadCase &c : cases) {
        const QString path = dir.filePath(QStringLiteral("case.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // WriteOnly on a QFile truncates, so each case starts from exactly its own bytes in the
        // same file.
        file.write(c.file);
        file.close();
        // Section and key names are converted from Latin-1, so a byte such as 0xE9 in the table
        // becomes é whatever the file's encoding is.
        EXPECT_EQ(ReadIniValue(QString::fromLatin1(c.section), QString::fromLatin1(c.key), path),
                  c.expected)
            << c.label;
    }
    // A missing file reads as an empty value.
    EXPECT_EQ(ReadIniValue(QStringLiteral("s"), QStringLiteral("k"), dir.filePath("none.ini")),
              QString());
}

TEST(ReadIniValue, OverlongLinesAndHugeFilesDoNotHang)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The 2,000,000-byte value line is still cut to 749 characters, and the key after it is still
    // found, so the reader gets past the long line.
    file.write("[s]\r\nk=" + QByteArray(2'000'000, 'x') + "\r\nj=ok\r\n");
    file.close();
    EXPECT_EQ(ReadIniValue(QStringLiteral("s"), QStringLiteral("k"), path).size(), 749);
    EXPECT_EQ(ReadIniValue(QStringLiteral("s"), QStringLiteral("j"), path), QStringLiteral("ok"));
}

TEST(WriteIniValue, CreatesFileAndSectionWithUpperCaseKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    // The section is created as given, keys are written in upper case, and every line ends in CR
    // LF.
    ASSERT_TRUE(WriteIniValue(QStringLiteral("settings"), QStringLiteral("username"),
                              QStringLiteral("Ann"), path));
    ASSERT_TRUE(WriteIniValue(QStringLiteral("settings"), QStringLiteral("lang"), QString(), path));
    // An empty value is written as a key with nothing after the '=' sign.
    EXPECT_EQ(readFile(path), QByteArray("[settings]\r\nUSERNAME=Ann\r\nLANG=\r\n"));
    EXPECT_EQ(ReadIniValue(QStringLiteral("settings"), QStringLiteral("username"), path),
              QStringLiteral("Ann"));
}

TEST(WriteIniValue, ReplacesTheKeyAndKeepsEveryOtherLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    // The file mixes a comment, a same-named key in another section, a key with spaces, a line
    // that ends in LF only, blank lines and a last line with no line end.
    const QByteArray before = "; my notes\r\n[other]\r\nusername=keep\r\n\r\n[Settings]\r\n"
                              "slot1=  hello  \r\nUserName=old\nwallpaper=x\r\n\r\n[last]\r\na=b";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(before);
    file.close();

    // [Settings] matches "settings" in any case. The existing UserName line is replaced in place
    // as USERNAME=New with CR LF, and the [other] section's username is left untouched.
    ASSERT_TRUE(WriteIniValue(QStringLiteral("settings"), QStringLiteral("username"),
                              QStringLiteral("New"), path));
    // A new key is placed after the section's last non-blank line, before the blank line that
    // separates it from [last].
    ASSERT_TRUE(WriteIniValue(QStringLiteral("settings"), QStringLiteral("chattrans"),
                              QStringLiteral("150"), path));
    // The last line, a=b, first gets its missing CR LF, and C=d follows it.
    ASSERT_TRUE(
        WriteIniValue(QStringLiteral("last"), QStringLiteral("c"), QStringLiteral("d"), path));
    EXPECT_EQ(readFile(path),
              QByteArray("; my notes\r\n[other]\r\nusername=keep\r\n\r\n[Settings]\r\n"
                         "slot1=  hello  \r\nUSERNAME=New\r\nwallpaper=x\r\nCHATTRANS=150\r\n\r\n"
                         "[last]\r\na=b\r\nC=d\r\n"));
}

TEST(WriteIniValue, FindsSectionsAsTheReaderDoesAndKeepsTheFileEncoding)
{
    struct Case {
        const char *label;
        QByteArray before;
        QString section;
        QByteArray after;
    };
    // With a byte-order mark, text is written in UTF-8, so ë becomes two bytes. Without one, ë is
    // written as the single byte 0xEB.
    const QByteArray bom = "\xEF\xBB\xBF";
    // As in the reader, only the first section of a matching name is written to, a '[' inside a
    // line does not start a header, and a missing section is added at the end. The last case
    // places the key under "[settings", so that line counts as the header, and its lone CR is
    // completed to CR LF.
    const Case cases[] = {
        {"a byte-order mark before the section", bom + "[settings]\r\nusername=Ann\r\n",
         QStringLiteral("Settings"), bom + "[settings]\r\nUSERNAME=Zo\xc3\xab\r\n"},
        {"a byte-order mark, a new section", bom + "[other]\r\na=b\r\n",
         QStringLiteral("caf\u00e9"),
         bom + "[other]\r\na=b\r\n[caf\xc3\xa9]\r\nUSERNAME=Zo\xc3\xab\r\n"},
        {"a UTF-8 section name", bom + "[Caf\xc3\xa9]\r\nx=1", QStringLiteral("CAF\u00c9"),
         bom + "[Caf\xc3\xa9]\r\nx=1\r\nUSERNAME=Zo\xc3\xab\r\n"},
        {"Windows-1252", "[Caf\xe9]\r\nUserName=Ann\r\n", QStringLiteral("caf\u00e9"),
         "[Caf\xe9]\r\nUSERNAME=Zo\xeb\r\n"},
        {"a later section of the same name is not the one", "[s]\r\n\r\n[S]\r\nusername=old\r\n",
         QStringLiteral("s"), "[s]\r\nUSERNAME=Zo\xeb\r\n\r\n[S]\r\nusername=old\r\n"},
        {"a bracket inside a line is no header", "[t]\r\nk=v [s]\r\n", QStringLiteral("s"),
         "[t]\r\nk=v [s]\r\n[s]\r\nUSERNAME=Zo\xeb\r\n"},
        {"a last line that ends in a carriage return alone", "x\n[settings\r",
         QStringLiteral("settings"), "x\n[settings\r\nUSERNAME=Zo\xeb\r\n"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    for (const Case &c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.before);
        file.close();
        ASSERT_TRUE(
            WriteIniValue(c.section, QStringLiteral("username"), QStringLiteral("Zo\u00eb"), path))
            << c.label;
        // Reading the value back checks that the writer picked the section the reader will find.
        EXPECT_EQ(readFile(path), c.after) << c.label;
        EXPECT_EQ(ReadIniValue(c.section, QStringLiteral("username"), path),
                  QStringLiteral("Zo\u00eb"))
            << c.label;
    }
}

TEST(WriteIniValue, LineBreaksInAValueCannotPlantKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    // Each CR and LF in the value is written as a space, so the value stays on one line and adds
    // no lang key.
    ASSERT_TRUE(WriteIniValue(QStringLiteral("settings"), QStringLiteral("username"),
                              QStringLiteral("Ann\r\nlang=/etc/passwd"), path));
    EXPECT_EQ(ReadIniValue(QStringLiteral("settings"), QStringLiteral("lang"), path), QString());
    EXPECT_EQ(ReadIniValue(QStringLiteral("settings"), QStringLiteral("username"), path),
              QStringLiteral("Ann  lang=/etc/passwd"));
}

TEST(WriteIniValue, AWriteThatCannotHappenLeavesTheFileAlone)
{
    QTemporaryDir dir;
    // The folder does not exist, so the write returns false.
    EXPECT_FALSE(WriteIniValue(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"),
                               dir.filePath(QStringLiteral("no/such/folder/x.ini"))));
}

TEST(IniFile, SectionsAreFoundByNameInAnyCase)
{
    // Many small sections, names in other letter cases and beyond ASCII, and later duplicates
    // that must never be found.
    QByteArray bytes = "[Caf\xe9 Noir]\r\nk=cafe\r\n[  Spaced  ]\r\nk=spaced\r\n"
                       "[A Rather Long Card Name Of Many Words]\r\nk=long\r\n"
                       "[Dark Mage]\r\nk=dark\r\n";
    // These 400 sections use LF line ends and names n0 to n399. With the four above, that gives
    // 404 sections.
    for (int i = 0; i < 400; ++i)
        bytes += "[n" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + "\n";
    // These two names repeat earlier sections in another case, so they add no sections and are
    // never found.
    bytes += "[CAF\xc9 NOIR]\r\nk=duplicate\r\n[N7]\r\nk=duplicate\r\n";
    const IniFile ini = IniFile::fromBytes(bytes);
    // 404 shows that the two duplicates at the end were not counted.
    ASSERT_EQ(ini.sectionCount(), 404);

    struct Lookup {
        QString name;
        QString value;
    };
    // Lookups ignore letter case, including beyond ASCII, and blanks around the name, such as a
    // tab. A name that is only a prefix of a section name, or a name that stops short, finds
    // nothing.
    const Lookup lookups[] = {
        {QStringLiteral("caf\u00e9 noir"), QStringLiteral("cafe")},
        {QStringLiteral("CAF\u00c9 NOIR"), QStringLiteral("cafe")},
        {QStringLiteral(" Spaced\t"), QStringLiteral("spaced")},
        {QStringLiteral("a rather LONG card name of many words"), QStringLiteral("long")},
        {QStringLiteral("A Rather Long Card Name Of Many Word"), QString()},
        // A Kelvin sign folds to "k", as a comparison without case says.
        {QStringLiteral("DAR\u212A MAGE"), QStringLiteral("dark")},
        {QStringLiteral("N0"), QStringLiteral("0")},
        {QStringLiteral("n7"), QStringLiteral("7")},
        {QStringLiteral("n399"), QStringLiteral("399")},
        {QStringLiteral("n400"), QString()},
        {QStringLiteral("Caf\u00e9"), QString()},
    };
    for (const Lookup &l : lookups) {
        // A name that is not found gives an index that value() answers with an empty string.
        EXPECT_EQ(ini.value(ini.sectionIndex(l.name), QStringLiteral("k")), l.value)
            << l.name.toStdString();
    }
    // Names are kept in file order with their original spelling, and the duplicates at the end are
    // not listed.
    EXPECT_EQ(ini.sectionNames().front(), QStringLiteral("Caf\u00e9 Noir"));
    EXPECT_EQ(ini.sectionNames().back(), QStringLiteral("n399"));
}
