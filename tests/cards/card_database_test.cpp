/*
 * Exercises CardDatabase against a copied small fixture program: card lookup by set code and name,
 * stats-only lookup, listing of set files, and building and reading the per-set .cnl name index.
 * Set codes match .ptcg files in any case, and a code that could reach outside sets/ is refused.
 * Failed lookups return a record named CardNames::Bad, while face-down names read no file. Set
 * files are read again after they change, and on Linux one test counts folder listings through
 * inotify to show that a missing set is not searched for on every lookup.
 */
#include "cards/card_database.h"
#include "support/test_support.h"
#include "textio/file_util.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace tavlora;
using tavlora::test::TestProgram;

namespace {

// Each test gets a fresh program folder with the small fixture copied in; db() reaches the
// database through the program's context.
class CardDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { program.copyFixture(QStringLiteral("small")); }
    CardDatabase &db() { return program.ctx->cards; }
    TestProgram program;
};

} // namespace

TEST_F(CardDatabaseTest, LoadCardInfoFillsEveryField)
{
    const CardRecord card =
        db().LoadCardInfo(QStringLiteral("TST"), QStringLiteral("Ember Drake"), false);
    EXPECT_EQ(card.name, QStringLiteral("Ember Drake"));
    EXPECT_EQ(card.set, QStringLiteral("TST"));
    EXPECT_EQ(card.group, QStringLiteral("Dragon/Effect"));
    EXPECT_EQ(card.type, QStringLiteral("Fire"));
    EXPECT_EQ(card.level, QStringLiteral("5"));
    EXPECT_EQ(card.atk, QStringLiteral("2000"));
    EXPECT_EQ(card.def, QStringLiteral("1500"));
    EXPECT_EQ(card.desc, QStringLiteral("When this card is summoned, deal 300 damage."));
    EXPECT_EQ(card.errata, QStringLiteral("Deals 300 damage once per turn."));
    EXPECT_FALSE(card.fromFusion);
    EXPECT_EQ(card.tableNo, 0);
    EXPECT_FALSE(card.controlled);
}

// Face-down names return at once; a missing set, missing section, empty group, unknown code or a
// code with a path separator all give Bad. A found card keeps the name as asked for, not as
// written in the file.
TEST_F(CardDatabaseTest, SpecialNamesAndMissingCards)
{
    struct Case {
        const char *set;
        const char *name;
        QString expected;
    };
    const Case cases[] = {
        {"zzz", "Face Down Card", CardNames::FaceDown}, // no file is read for these
        {"zzz", "back", CardNames::FaceDown},
        {"", "extras", CardNames::FaceDown},
        {"zzz", "Storm Wolf", CardNames::Bad},   // no such set file
        {"tst", "No Such Card", CardNames::Bad}, // no such section
        {"tst", "Hollow Name", CardNames::Bad},  // empty group
        {"Lob", "Storm Wolf", CardNames::Bad},
        {"tSt", "storm wolf", QStringLiteral("storm wolf")}, // sections match in any case
        {"../outside", "Storm Wolf", CardNames::Bad},        // never a path outside sets/
        {"t/s", "Storm Wolf", CardNames::Bad},
    };
    // There is a set file there, so only the set-code check keeps it out.
    program.writeFile(QStringLiteral("outside.ptcg"), "[Storm Wolf]\r\ngroup=Beast\r\n");
    for (const Case &c : cases) {
        EXPECT_EQ(
            db().LoadCardInfo(QString::fromLatin1(c.set), QString::fromLatin1(c.name), false).name,
            c.expected)
            << c.set << " " << c.name;
    }
}

TEST_F(CardDatabaseTest, SetFilesNamedInAnyCaseAreFound)
{
    program.writeFile(QStringLiteral("sets/Mrw.ptcg"), "[Moth]\r\ngroup=Insect\r\natk=300\r\n");
    program.writeFile(QStringLiteral("sets/ABC.PTCG"), "[Ant]\r\ngroup=Insect\r\natk=100\r\n");
    program.writeFile(QStringLiteral("sets/Qrs.txt"), "[Ant]\r\ngroup=Insect\r\n");
    EXPECT_EQ(db().setCodes(), QStringList({QStringLiteral("abc"), QStringLiteral("def"),
                                            QStringLiteral("mrw"), QStringLiteral("tst")}));
    struct Case {
        const char *set;
        const char *name;
        QString atk; // empty for a bad card
    };
    const Case cases[] = {
        {"mrw", "Moth", QStringLiteral("300")},
        {"MRW", "moth", QStringLiteral("300")},
        {"Mrw", "Moth", QStringLiteral("300")},
        {"abc", "Ant", QStringLiteral("100")},
        {"Abc", "ANT", QStringLiteral("100")},
        {"qrs", "Ant", QString()},
        {"mrw.", "Moth", QString()},
        {"ab", "Ant", QString()},
    };
    for (const Case &c : cases) {
        const QString set = QString::fromLatin1(c.set);
        const CardRecord card = db().LoadCardInfo(set, QString::fromLatin1(c.name), false);
        // A case with an empty atk is exactly one expected to be Bad, which ties the two checks
        // together.
        EXPECT_EQ(card.name == CardNames::Bad, c.atk.isEmpty()) << c.set << " " << c.name;
        EXPECT_EQ(card.atk, c.atk) << c.set << " " << c.name;
        EXPECT_EQ(db().LoadCardStats(set, QString::fromLatin1(c.name)).atk, c.atk) << c.set;
        EXPECT_EQ(db().setExists(set), !c.atk.isEmpty()) << c.set;
    }
    // The returned path keeps the case of the file on disk, not the code's.
    EXPECT_EQ(db().setFilePath(QStringLiteral("MRW")),
              program.path(QStringLiteral("sets/Mrw.ptcg")));
    // The index is built from a code in any case and read back with the lower-case code.
    ASSERT_TRUE(db().ensureIndex(QStringLiteral("Abc")));
    EXPECT_EQ(db().readIndex(QStringLiteral("abc")), QStringList{QStringLiteral("Ant")});

    // A set file renamed to another case is found under its new name.
    ASSERT_TRUE(QFile::rename(program.path(QStringLiteral("sets/Mrw.ptcg")),
                              program.path(QStringLiteral("sets/mRW.ptcg"))));
    EXPECT_EQ(db().LoadCardInfo(QStringLiteral("mrw"), QStringLiteral("Moth"), false).atk,
              QStringLiteral("300"));
}

// Ten lookups of a missing set may list the folder at most once; once the file appears, is renamed
// or is removed, lookups follow the change.
TEST_F(CardDatabaseTest, AMissingSetIsRememberedUntilItsFileIsWritten)
{
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "the folder's listings are counted through inotify";
#else
    // Reading a folder's entries is an access to the folder itself: a listing is an event without
    // a name (one for several in a row not yet read, so they are read after each lookup).
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    const QByteArray sets = QFile::encodeName(program.path(QStringLiteral("sets")));
    ASSERT_GE(inotify_add_watch(fd, sets.constData(), IN_ACCESS | IN_ONLYDIR), 0);
    // Drains the non-blocking descriptor and counts access events that carry no name; read returns
    // -1 once nothing is queued, which ends the loop.
    const auto listings = [fd] {
        int count = 0;
        alignas(struct inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
                // Each record is the fixed header plus len bytes of name, so the offset moves past
                // both.
                at += ssize_t(sizeof(struct inotify_event) + event->len);
                count += (event->mask & IN_ACCESS) && event->len == 0;
            }
        }
        return count;
    };

    // A peer may name a set that is not there as often as it likes.
    int listed = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(db().LoadCardInfo(QStringLiteral("mrw"), QStringLiteral("Moth"), false).name,
                  CardNames::Bad);
        listed += listings();
        EXPECT_FALSE(db().setExists(QStringLiteral("MRW")));
        listed += listings();
    }
    // Five rounds of two lookups give ten chances to list the folder; at most one listing is
    // allowed.
    EXPECT_LE(listed, 1);

    // Written later, under a name in other case, the set is found.
    program.writeFile(QStringLiteral("sets/Mrw.ptcg"), "[Moth]\r\ngroup=Insect\r\natk=300\r\n");
    EXPECT_EQ(db().LoadCardInfo(QStringLiteral("mrw"), QStringLiteral("Moth"), false).atk,
              QStringLiteral("300"));
    // Renamed, it is found under its new name; removed, it is missing again.
    ASSERT_TRUE(QFile::rename(program.path(QStringLiteral("sets/Mrw.ptcg")),
                              program.path(QStringLiteral("sets/mRW.ptcg"))));
    EXPECT_TRUE(db().setExists(QStringLiteral("mrw")));
    ASSERT_TRUE(QFile::remove(program.path(QStringLiteral("sets/mRW.ptcg"))));
    EXPECT_FALSE(db().setExists(QStringLiteral("mrw")));
    close(fd);
#endif
}

// One card per spelling of fusion: True in any case, -1 and 1 read as true, while False, 0, empty
// and yes read as false. A fusion-only lookup still reads the flag but leaves the name empty.
TEST_F(CardDatabaseTest, FusionOnlyLookupAndFusionSpellings)
{
    const std::pair<const char *, bool> spellings[] = {
        {"True", true},   {"true", true}, {"TRUE", true}, {"-1", true},   {"1", true},
        {"False", false}, {"0", false},   {"", false},    {"yes", false},
    };
    QByteArray file;
    int i = 0;
    for (const auto &[value, expected] : spellings) {
        file += "[Card " + QByteArray::number(i++) + "]\r\ngroup=Beast\r\nfusion=" + value + "\r\n";
        (void)expected;
    }
    program.writeFile(QStringLiteral("sets/fus.ptcg"), file);
    // The counter restarts, so the names line up with the sections just written.
    i = 0;
    for (const auto &[value, expected] : spellings) {
        const QString name = QStringLiteral("Card %1").arg(i++);
        EXPECT_EQ(db().LoadCardInfo(QStringLiteral("fus"), name, false).fromFusion, expected)
            << value;
        const CardRecord only = db().LoadCardInfo(QStringLiteral("fus"), name, true);
        EXPECT_EQ(only.fromFusion, expected) << value;
        EXPECT_TRUE(only.name.isEmpty());
    }
}

// Only the search fields are filled; unlike LoadCardInfo there is no empty-group check, a missing
// card gives an empty record and only a missing set gives Bad.
TEST_F(CardDatabaseTest, LoadCardStatsReadsOnlyTheSearchFields)
{
    const CardRecord stats =
        db().LoadCardStats(QStringLiteral("tst"), QStringLiteral("Storm Wolf"));
    EXPECT_EQ(stats.group, QStringLiteral("Beast"));
    EXPECT_EQ(stats.atk, QStringLiteral("1600"));
    EXPECT_EQ(stats.def, QStringLiteral("1200"));
    EXPECT_EQ(stats.level, QStringLiteral("4"));
    EXPECT_TRUE(stats.name.isEmpty());
    EXPECT_TRUE(stats.desc.isEmpty());
    EXPECT_EQ(db().LoadCardStats(QStringLiteral("tst"), QStringLiteral("Hollow Name")).type,
              QStringLiteral("Trap")); // no group check here
    EXPECT_EQ(db().LoadCardStats(QStringLiteral("tst"), QStringLiteral("Nobody")), CardRecord());
    EXPECT_EQ(db().LoadCardStats(QStringLiteral("nope"), QStringLiteral("Storm Wolf")).name,
              CardNames::Bad);
}

// Rewriting the file changes the next lookup, and deleting it makes the card Bad, so cached
// contents follow the file.
TEST_F(CardDatabaseTest, AChangedSetFileIsReadAgain)
{
    EXPECT_EQ(db().LoadCardInfo(QStringLiteral("def"), QStringLiteral("Red Storm Wolf"), false).atk,
              QStringLiteral("1700"));
    program.writeFile(QStringLiteral("sets/def.ptcg"),
                      "[Red Storm Wolf]\r\ngroup=Beast\r\natk=1850\r\nfusion=False\r\n");
    EXPECT_EQ(db().LoadCardInfo(QStringLiteral("def"), QStringLiteral("Red Storm Wolf"), false).atk,
              QStringLiteral("1850"));
    QFile::remove(program.path(QStringLiteral("sets/def.ptcg")));
    EXPECT_EQ(
        db().LoadCardInfo(QStringLiteral("def"), QStringLiteral("Red Storm Wolf"), false).name,
        CardNames::Bad);
}

// The index lists section names in file order and ends with a blank line; once written it is
// reused after the set file changes, until the index file itself is removed.
TEST_F(CardDatabaseTest, IndexIsBuiltOnceFromTheSectionLines)
{
    ASSERT_TRUE(db().ensureIndex(QStringLiteral("TST")));
    const QStringList names = db().readIndex(QStringLiteral("tst"));
    EXPECT_EQ(names, QStringList({QStringLiteral("Storm Wolf"), QStringLiteral("Ember Drake"),
                                  QStringLiteral("Twin Fang Chimera"), QStringLiteral("Quiet Rite"),
                                  QStringLiteral("Mirror Snare"), QStringLiteral("Hollow Name"),
                                  QStringLiteral("Dr. Quill's Lamp #2")}));
    EXPECT_TRUE(tavlora::test::readFile(program.path(QStringLiteral("sets/tst.cnl")))
                    .endsWith("Dr. Quill's Lamp #2\r\n\r\n"));

    // A changed set file keeps its old index until the index is deleted.
    program.writeFile(QStringLiteral("sets/tst.ptcg"), "[Only One]\r\ngroup=Beast\r\n");
    ASSERT_TRUE(db().ensureIndex(QStringLiteral("tst")));
    EXPECT_EQ(db().readIndex(QStringLiteral("tst")).size(), 7);
    QFile::remove(db().indexFilePath(QStringLiteral("tst")));
    ASSERT_TRUE(db().ensureIndex(QStringLiteral("tst")));
    EXPECT_EQ(db().readIndex(QStringLiteral("tst")), QStringList{QStringLiteral("Only One")});

    // An unknown code, or one pointing outside sets/, builds no index.
    EXPECT_FALSE(db().ensureIndex(QStringLiteral("none")));
    EXPECT_FALSE(db().ensureIndex(QStringLiteral("../x")));
}

// Section lines are trimmed, an empty [] gives an empty line, and brackets inside a value or split
// across lines make no section; each name ends with CRLF.
TEST(CardIndex, SectionLineRules)
{
    EXPECT_EQ(CardDatabase::buildIndexText(QStringLiteral("[ Spaced Name ]\r\n[]\r\nx=[no]\r\n"
                                                          "  [Indented]  \r\n[open\r\nclose]\r\n")),
              QStringLiteral("Spaced Name\r\n\r\nIndented\r\n"));
    // Bare LF line ends are accepted as well.
    EXPECT_EQ(CardDatabase::buildIndexText(QStringLiteral("[A]\ngroup=x\n[B]\n")),
              QStringLiteral("A\r\nB\r\n"));
    // Empty input gives empty text, with no line end.
    EXPECT_EQ(CardDatabase::buildIndexText(QString()), QString());
}

// Index bytes that are not text still split into names, but none of them finds a card.
TEST_F(CardDatabaseTest, BinaryIndexFileReadsAsNamesThatFindNoCard)
{
    program.writeFile(QStringLiteral("sets/tst.cnl"), QByteArray("\x00\x01\xff\r\n\r\n\x7f", 8));
    const QStringList names = db().readIndex(QStringLiteral("tst"));
    EXPECT_EQ(names.size(), 2);
    for (const QString &name : names)
        EXPECT_EQ(db().LoadCardInfo(QStringLiteral("tst"), name, false).name, CardNames::Bad);
}

// Only .ptcg files whose base name is a usable code are listed; a name with spaces is left out.
TEST_F(CardDatabaseTest, SetCodesListsTheSetFiles)
{
    program.writeFile(QStringLiteral("sets/abc.ptcg"), "");
    program.writeFile(QStringLiteral("sets/not a set.ptcg"), "");
    program.writeFile(QStringLiteral("sets/readme.txt"), "");
    EXPECT_EQ(db().setCodes(),
              QStringList({QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("tst")}));
}

// Only CRLF ends a line: a lone CR or LF stays inside the name, empty lines are dropped and a last
// line without CRLF is kept.
TEST(CardIndex, LinesEndAtCrLfOnly)
{
    EXPECT_EQ(CardDatabase::splitIndexText(QStringLiteral("A\r\n\r\nB\rC\r\nD\nE\r\nlast")),
              QStringList({QStringLiteral("A"), QStringLiteral("B\rC"), QStringLiteral("D\nE"),
                           QStringLiteral("last")}));
    EXPECT_EQ(CardDatabase::splitIndexText(QStringLiteral("\r\n\r\n")), QStringList());
    EXPECT_EQ(CardDatabase::splitIndexText(QStringLiteral("A\r")), QStringList{"A\r"});
}

// setFile returns the parsed file, or null when missing, and can report the path and stamp it was
// read from; cardStatsFrom reads stats from such a parsed file.
TEST_F(CardDatabaseTest, ASetFileTellsWhereItWasRead)
{
    CardDatabase::SetFileLocation where;
    const auto def = db().setFile(QStringLiteral("def"), &where);
    const auto tst = db().setFile(QStringLiteral("tst"));
    ASSERT_TRUE(def && tst);
    EXPECT_EQ(where.path, program.path(QStringLiteral("sets/def.ptcg")));
    EXPECT_EQ(where.stamp, fileStamp(where.path));
    EXPECT_EQ(CardDatabase::cardStatsFrom(*def, QStringLiteral("Red Storm Wolf")).atk,
              QStringLiteral("1700"));
    EXPECT_EQ(CardDatabase::cardStatsFrom(*tst, QStringLiteral("Storm Wolf")).group,
              QStringLiteral("Beast"));
    EXPECT_EQ(db().LoadCardInfo(QStringLiteral("def"), QStringLiteral("Red Storm Wolf"), false).atk,
              QStringLiteral("1700"));
    EXPECT_EQ(db().setFile(QStringLiteral("missing")), nullptr);
}
