/*
 * Tests the text and file helpers: parsing of 16-bit whole numbers, the plain-text check, file
 * existence, whole-file text reads and writes, and the block reader clsTextRead with its
 * notification signals. It also tests whole-file byte reads together with the stamps of files and
 * folders. Each test builds its files in a QTemporaryDir and compares the results against literal
 * bytes or strings. Several tests check the exact bytes on disk through readFile from test
 * support.
 */
#include "support/test_support.h"
#include "textio/cls_text_read.h"
#include "textio/file_util.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::readFile;

// Runs each text through all four parsing entry points. They must agree, and toWholeNumber gives 0
// wherever wholeNumberOf gives nothing.
TEST(WholeNumber, SixteenBitDecimalsRoundedHalfToEven)
{
    // An empty number means the text is rejected, either because it is malformed or because it
    // falls outside the qint16 range once rounded.
    struct Case {
        QString text;
        std::optional<qint16> number;
    };
    // Rounding is half to even on the decimal text. For example, "2.5" gives 2 and "3.5" gives 4,
    // while any digit past the half, as in "2.500001", rounds up. So "32767.5" rounds to 32768 and
    // is rejected, but "-32768.5" rounds to the even -32768 and is kept. Surrounding spaces and
    // tabs are allowed, while a no-break space, non-ASCII digits, exponents, hex, separators and
    // inner blanks are not.
    const Case cases[] = {
        {QStringLiteral("12"), 12},
        {QStringLiteral(" 12 "), 12},
        {QStringLiteral("\t-7\t"), -7},
        {QStringLiteral("+7"), 7},
        {QStringLiteral("-0"), 0},
        {QStringLiteral("007"), 7},
        {QStringLiteral("32767"), 32767},
        {QStringLiteral("-32768"), -32768},
        {QStringLiteral("32767.4"), 32767},
        {QStringLiteral("32767.5"), std::nullopt}, // rounds to 32768
        {QStringLiteral("-32768.5"), -32768},      // rounds to even
        {QStringLiteral("-32768.51"), std::nullopt},
        {QStringLiteral("2.5"), 2},
        {QStringLiteral("3.5"), 4},
        {QStringLiteral("-2.5"), -2},
        {QStringLiteral("2.500001"), 3},
        {QStringLiteral("2.49999"), 2},
        {QStringLiteral("0.5"), 0},
        {QStringLiteral(".5"), 0},
        {QStringLiteral(".51"), 1},
        {QStringLiteral("5."), 5},
        {QStringLiteral("40000"), std::nullopt},
        {QStringLiteral("-32769"), std::nullopt},
        {QStringLiteral("99999999999999999999"), std::nullopt},
        {QStringLiteral("000000000000000000012"), 12},
        {QString(), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("-"), std::nullopt},
        {QStringLiteral("+"), std::nullopt},
        {QStringLiteral("."), std::nullopt},
        {QStringLiteral("--1"), std::nullopt},
        {QStringLiteral("1e3"), std::nullopt},
        {QStringLiteral("0x10"), std::nullopt},
        {QStringLiteral("12a"), std::nullopt},
        {QStringLiteral("1 2"), std::nullopt},
        {QStringLiteral("1,000"), std::nullopt},
        {QStringLiteral("1.2.3"), std::nullopt},
        {QStringLiteral("\u0661\u0662"), std::nullopt}, // digits, but not ASCII ones
        {QStringLiteral("12\u00a0"), std::nullopt},     // a blank that is not a blank here
    };
    for (const Case &c : cases) {
        const std::string label = c.text.toStdString();
        // The text goes in both as UTF-8 bytes and as UTF-16, so the byte and string parsers must
        // give the same answer for every case.
        EXPECT_EQ(wholeNumberOf(QByteArrayView(c.text.toUtf8())), c.number) << label;
        EXPECT_EQ(wholeNumberOf(QStringView(c.text)), c.number) << label;
        EXPECT_EQ(IsWholeNumber(c.text), c.number.has_value()) << label;
        EXPECT_EQ(toWholeNumber(c.text), c.number.value_or(0)) << label;
    }
}

TEST(IsPlainText, AllowsLettersDigitsAndFewMarks)
{
    // Empty text counts as plain.
    EXPECT_TRUE(IsPlainText(QString()));
    EXPECT_TRUE(IsPlainText(QStringLiteral("Dr. Quill's Lamp #2, Mk-II")));
    // Underscore, slash, backslash, a byte beyond ASCII, tab and asterisk are each rejected. The
    // second line above shows that letters, digits, spaces and the marks . ' # , - are accepted.
    for (const char *bad : {"a_b", "a/b", "..\\x", "na\xefve", "tab\there", "x*"})
        EXPECT_FALSE(IsPlainText(QString::fromLatin1(bad))) << bad;
}

TEST(FileExists, IsFalseForEmptyPathsAndFolders)
{
    QTemporaryDir dir;
    EXPECT_FALSE(FileExists(QString()));
    // A folder that exists still does not count as a file.
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.filePath(QStringLiteral("missing.txt"))));
    ASSERT_TRUE(WriteTextFile(QStringLiteral("x"), dir.filePath(QStringLiteral("f.txt"))));
    EXPECT_TRUE(FileExists(dir.filePath(QStringLiteral("f.txt"))));
}

TEST(TextFiles, WriteAddsCrLfAndReadReturnsEverything)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    // The é is written as the single byte 0xE9, and WriteTextFile appends CR LF after the given
    // text.
    ASSERT_TRUE(WriteTextFile(QStringLiteral("caf\u00e9\r\nline"), path));
    EXPECT_EQ(readFile(path), QByteArray("caf\xe9\r\nline\r\n"));
    // ReadTextFile gives the whole file back, including the CR LF that the write added.
    EXPECT_EQ(ReadTextFile(path), QStringLiteral("caf\u00e9\r\nline\r\n"));
    // A file that cannot be read gives an empty string, not an error.
    EXPECT_EQ(ReadTextFile(dir.filePath(QStringLiteral("missing"))), QString());
}

TEST(ClsTextRead, ReadsInBlocksAndEndsWithOneEmptyRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    ASSERT_TRUE(WriteTextFile(QStringLiteral("abcdefg"), path)); // 9 bytes with CR LF
    clsTextRead reader;
    reader.setFileName(path);
    // With a 4-byte buffer, the 9 bytes come back as 4, 4 and 1, followed by a final empty read
    // that sets FileAtEOF.
    reader.setBufferSize(4);
    ASSERT_TRUE(reader.OpenFile());
    QStringList chunks;
    // FileAtEOF becomes true only after a read finds nothing left, which is why the list ends with
    // an empty string.
    while (!reader.FileAtEOF())
        chunks.append(reader.ReadBuffer());
    EXPECT_EQ(chunks, QStringList({QStringLiteral("abcd"), QStringLiteral("efg\r"),
                                   QStringLiteral("\n"), QString()}));
    EXPECT_TRUE(reader.CloseFile());
}

TEST(ClsTextRead, MisuseRaisesNotificationsAndReturnsNeutralResults)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    QFile(empty).open(QIODevice::WriteOnly);
    clsTextRead reader;
    QSignalSpy notFound(&reader, &clsTextRead::FileNotFound);
    QSignalSpy badSize(&reader, &clsTextRead::IncorrectBufferSize);
    QSignalSpy notOpen(&reader, &clsTextRead::FileIsNotOpen);
    QSignalSpy atEof(&reader, &clsTextRead::FileIsAtEOF);
    QSignalSpy alreadyOpen(&reader, &clsTextRead::FileIsAllreadyOpen);
    QSignalSpy alreadyClosed(&reader, &clsTextRead::FileIsAllreadyClosed);
    QSignalSpy couldNotOpen(&reader, &clsTextRead::FileCouldNotBeOpened);

    // Each misuse below returns a neutral value and emits its own signal once.
    EXPECT_FALSE(reader.OpenFile()); // no file name yet
    EXPECT_EQ(couldNotOpen.count(), 1);
    // A missing file is refused: FileNotFound carries the path, and FileName() stays empty.
    reader.setFileName(dir.filePath(QStringLiteral("missing.txt")));
    ASSERT_EQ(notFound.count(), 1);
    EXPECT_EQ(notFound.at(0).at(0).toString(), dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(reader.FileName(), QString());

    // A buffer size of 0 is refused with IncorrectBufferSize carrying the 0, and BufferSize()
    // reads 1048576 afterwards.
    reader.setBufferSize(0);
    ASSERT_EQ(badSize.count(), 1);
    EXPECT_EQ(badSize.at(0).at(0).toInt(), 0);
    EXPECT_EQ(reader.BufferSize(), 1048576);

    // Reading or closing before any open returns empty or false and emits FileIsNotOpen or
    // FileIsAllreadyClosed.
    EXPECT_EQ(reader.ReadBuffer(), QString());
    EXPECT_EQ(notOpen.count(), 1);
    EXPECT_FALSE(reader.CloseFile());
    EXPECT_EQ(alreadyClosed.count(), 1);

    reader.setFileName(empty);
    ASSERT_TRUE(reader.OpenFile());
    // A second OpenFile on an open reader fails and emits FileIsAllreadyOpen.
    EXPECT_FALSE(reader.OpenFile());
    EXPECT_EQ(alreadyOpen.count(), 1);
    // Reading zero characters does not reach the end, so FileAtEOF stays false.
    EXPECT_EQ(reader.ReadChars(0), QString());
    EXPECT_FALSE(reader.FileAtEOF());
    // On an empty file, the first ReadBuffer gives nothing and sets FileAtEOF without a signal.
    // Only the read after it emits FileIsAtEOF.
    EXPECT_EQ(reader.ReadBuffer(), QString());
    EXPECT_TRUE(reader.FileAtEOF());
    EXPECT_EQ(reader.ReadBuffer(), QString());
    EXPECT_EQ(atEof.count(), 1);
    EXPECT_TRUE(reader.CloseFile());
    // Closing clears the end-of-file state.
    EXPECT_FALSE(reader.FileAtEOF());
}

TEST(ReadFileBytes, ReadsWholeFilesAndTellsTheirStamp)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.bin"));
    QByteArray content(70000, '\0'); // larger than any one read the caller guesses
    // Each byte is i * 7 cut to a char, so the content is not uniform and a misplaced block would
    // show.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    FileStamp stamp;
    // readFileBytes fills the stamp as it reads, and fileStamp on the same unchanged file gives an
    // equal stamp.
    EXPECT_EQ(readFileBytes(path, &stamp), content);
    EXPECT_EQ(stamp.size, content.size());
    EXPECT_EQ(fileStamp(path), stamp);

    // Nothing for what is not a readable file.
    EXPECT_EQ(readFileBytes(QString()), std::nullopt);
    // An empty path, a folder and a missing path all give nullopt, as do file stamps of the last
    // two. folderStamp in turn refuses a file.
    EXPECT_EQ(readFileBytes(dir.path()), std::nullopt);
    EXPECT_EQ(readFileBytes(dir.filePath(QStringLiteral("missing"))), std::nullopt);
    EXPECT_EQ(fileStamp(dir.path()), std::nullopt);
    EXPECT_EQ(fileStamp(dir.filePath(QStringLiteral("missing"))), std::nullopt);
    EXPECT_EQ(folderStamp(path), std::nullopt);
    EXPECT_EQ(folderStamp(dir.filePath(QStringLiteral("missing"))), std::nullopt);

    // The same stamps asked for by name in the folder, and only for a file right in it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("inner")));
    ASSERT_TRUE(QFile::copy(path, dir.filePath(QStringLiteral("inner/c.bin"))));
    // FolderStamps answers only for a plain name of a file directly in its folder.
    const FolderStamps inFolder(dir.path());
    EXPECT_EQ(inFolder.of("b.bin"), stamp);
    // An empty name, a subfolder, a nested path and a path that climbs out all give nullopt, as
    // does a missing name.
    for (const char *name : {"missing", "", "inner", "inner/c.bin", "../x"})
        EXPECT_EQ(inFolder.of(name), std::nullopt) << name;
    // A folder that does not exist answers nullopt for every name.
    EXPECT_EQ(FolderStamps(dir.filePath(QStringLiteral("missing"))).of("b.bin"), std::nullopt);

    // A folder's stamp changes as a file is made in it.
    const auto folder = folderStamp(dir.path());
    ASSERT_TRUE(folder.has_value());
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QFile emptyFile(empty);
    ASSERT_TRUE(emptyFile.open(QIODevice::WriteOnly));
    emptyFile.close();
    // Creating a file changes the folder's stamp, which a caller can compare to notice new files.
    EXPECT_NE(folderStamp(dir.path()), folder);
    // An empty file is read as empty, not as missing.
    EXPECT_EQ(readFileBytes(empty), QByteArray());

    // A rewritten file of another size has another stamp.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The 70000 bytes become 5, so the new stamp differs at least in size.
    file.write("short");
    file.close();
    // The stamp is checked before it is dereferenced, so a missing stamp fails the test instead of
    // crashing it.
    ASSERT_TRUE(fileStamp(path).has_value());
    EXPECT_NE(*fileStamp(path), stamp);
}
