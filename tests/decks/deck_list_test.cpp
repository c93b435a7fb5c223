/*
 * Tests the deck-entry readers and DeckList: reading "count set name" entries two ways, saving and
 * loading deck files, counting normal, fusion and side cards with caps, logging bad entries to
 * error.txt, and deleting copies. Each fixture test starts from a fresh copy of the "small"
 * fixture program and drives one DeckList through ctx().deckServices. The tests then check the
 * list's entries, counts and labels, the bytes on disk, the prompts shown and the lastdeck
 * setting. The side deck marker splits the main deck from the side deck, and several checks expect
 * it exactly once in the list.
 */
#include "decks/deck_list.h"
#include "support/test_support.h"
#include "textio/ini_file.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::readFile;
using tavlora::test::TestProgram;

namespace {

// The save cases show this marker written to disk as its own "-SIDE DECK-" line.
const QString Marker = DeckList::SideDeckMarker;

class DeckListTest : public ::testing::Test {
protected:
    void SetUp() override { program.copyFixture(QStringLiteral("small")); }
    AppContext &ctx() { return *program.ctx; }
    QString errorValue(const char *key) const
    {
        // Reads one key from the [Error] section of error.txt in the program folder, where failed
        // counts and saves leave ErrName, ErrDesc and Funct.
        return ReadIniValue(QStringLiteral("Error"), QString::fromLatin1(key),
                            program.path(QStringLiteral("error.txt")));
    }
    // Puts the entries in the list and counts them.
    void counted(const QStringList &entries)
    {
        // A failing ASSERT_TRUE here returns only from this helper, so the calling test goes on
        // running. Callers use it to set known counts and labels before a case.
        list.setEntries(entries);
        ASSERT_TRUE(list.ComputeDeckAmount(ctx().deckServices));
    }

    TestProgram program;
    DeckList list;
};

} // namespace

TEST(DeckEntry, TheTwoReadings)
{
    // byBlanks splits on runs of blanks. byPosition takes the leading digits as the count,
    // characters 2 to 4 as the set and everything from index 6 as the name. For "12 Tst Storm
    // Wolf" that gives set " Ts" and name " Storm Wolf". For "2 Lobster Card" it gives "Lob" and
    // "ter Card".
    struct Case {
        const char *entry;
        DeckEntryParts byBlanks;
        DeckEntryParts byPosition;
    };
    const Case cases[] = {
        {"2 Tst Storm Wolf", {"2", "Tst", "Storm Wolf"}, {"2", "Tst", "Storm Wolf"}},
        {"1 Tst Dr. Quill's Lamp #2",
         {"1", "Tst", "Dr. Quill's Lamp #2"},
         {"1", "Tst", "Dr. Quill's Lamp #2"}},
        {"3 Tst  Storm Wolf", {"3", "Tst", "Storm Wolf"}, {"3", "Tst", " Storm Wolf"}},
        // Two-digit counts and long set codes are read as they stand: the fixed positions slip.
        {"12 Tst Storm Wolf", {"12", "Tst", "Storm Wolf"}, {"12", " Ts", " Storm Wolf"}},
        {"2 Lobster Card", {"2", "Lobster", "Card"}, {"2", "Lob", "ter Card"}},
        {"0 Tst Storm Wolf", {"0", "Tst", "Storm Wolf"}, {"0", "Tst", "Storm Wolf"}},
    };
    // Every well-formed entry must pass the form check, and both readers must give the expected
    // parts.
    for (const Case &c : cases) {
        const QString entry = QString::fromLatin1(c.entry);
        EXPECT_TRUE(hasDeckEntryForm(entry)) << c.entry;
        EXPECT_EQ(readEntryByBlanks(entry), c.byBlanks) << c.entry;
        EXPECT_EQ(readEntryByPosition(entry), c.byPosition) << c.entry;
    }
    // All readers reject these: missing parts, a count that is not first, a sign, a decimal point,
    // a five-digit count and a leading blank. A zero count is accepted above.
    for (const char *malformed :
         {"", "abc", "Storm Wolf", "2 Tst", "Tst 2 Storm Wolf", "-1 Tst Storm Wolf",
          "2.5 Tst Storm Wolf", "+2 Tst Storm Wolf", "99999 Tst Storm Wolf", " 2 Tst Storm Wolf"}) {
        const QString entry = QString::fromLatin1(malformed);
        EXPECT_FALSE(hasDeckEntryForm(entry)) << malformed;
        EXPECT_FALSE(readEntryByBlanks(entry)) << malformed;
        EXPECT_FALSE(readEntryByPosition(entry)) << malformed;
    }
}

TEST_F(DeckListTest, SavedDecksLoadBackAndSaveByteIdentical)
{
    struct Case {
        QStringList entries;
        QByteArray file;
        QStringList loaded; // the list after loading the file back
    };
    const Case cases[] = {
        {{"1 Lob A", Marker, "2 Abc B"},
         "1|Lob|A\r\n-SIDE DECK-\r\n2|Abc|B\r\n",
         {"1 Lob A", Marker, "2 Abc B"}},
        // An empty side deck is saved without the marker; loading puts it back at the end.
        {{"3 Tst Storm Wolf", "1 Tst Dr. Quill's Lamp #2", "12 Tst Storm Wolf",
          QStringLiteral("1 Def Caf\u00e9 Noir"), Marker},
         "3|Tst|Storm Wolf\r\n1|Tst|Dr. Quill's Lamp #2\r\n12|Tst|Storm|Wolf\r\n"
         "1|Def|Caf\xe9 Noir\r\n",
         {"3 Tst Storm Wolf", "1 Tst Dr. Quill's Lamp #2", "12 Tst Storm Wolf",
          QStringLiteral("1 Def Caf\u00e9 Noir"), Marker}},
        {{Marker, "1 Tst Mirror Snare"},
         "-SIDE DECK-\r\n1|Tst|Mirror Snare\r\n",
         {Marker, "1 Tst Mirror Snare"}},
        {{Marker}, "\r\n", {Marker}},
    };
    const QString first = QStringLiteral("decks/first.dek");
    const QString second = QStringLiteral("decks/second.dek");
    QDir().mkpath(program.path(QStringLiteral("decks")));
    // Each case saves, checks the bytes, the current path and the lastdeck setting, then loads the
    // file over a different list. Saving again to a second file must give identical bytes, so load
    // followed by save is lossless for these inputs.
    for (const Case &c : cases) {
        list.setEntries(c.entries);
        ASSERT_TRUE(list.saveDeck(ctx().deckServices, first));
        EXPECT_EQ(readFile(program.path(first)), c.file) << c.file.constData();
        EXPECT_EQ(list.CurrentDeckPath, first);
        EXPECT_EQ(ctx().deckServices.settings.ReadSetting(QStringLiteral("lastdeck")), first);

        // Putting a different entry in the list first shows that LoadDeck replaces the list rather
        // than adding to it.
        list.setEntries({"1 Tst Storm Wolf"});
        ASSERT_EQ(list.LoadDeck(ctx().deckServices, first), DeckList::LoadResult::Loaded);
        EXPECT_EQ(list.entries(), c.loaded);
        ASSERT_TRUE(list.saveDeck(ctx().deckServices, second));
        EXPECT_EQ(readFile(program.path(second)), c.file);
    }
}

TEST_F(DeckListTest, OddDeckFilesNeverBreakTheListOrTheFile)
{
    QByteArray binary;
    // Seven is odd, so i * 7 % 256 runs through all 256 byte values in each block of 256. That
    // gives eight full cycles across the 2048 bytes.
    for (int i = 0; i < 2048; ++i)
        binary.append(char(i * 7 % 256));
    const QByteArray longName(5000, 'x');
    struct Case {
        const char *what;
        QByteArray bytes;
        DeckList::LoadResult result;
        QStringList entries; // empty: only checked for one marker
    };
    const QStringList before{"1 Tst Storm Wolf", Marker};
    // Empty and oversized files are Invalid and leave the list as it was. A load is otherwise
    // lenient: LF line ends, blank lines, outer spaces and a lone "|" are tolerated. A lowercase,
    // padded marker is recognised, a second marker line is dropped and the entries after it stay
    // in the side deck. A 5000-character name survives whole. Files without a marker get one
    // appended at the end.
    const Case cases[] = {
        {"empty", "", DeckList::LoadResult::Invalid, before},
        {"marker only", "-SIDE DECK-\r\n", DeckList::LoadResult::Loaded, {Marker}},
        {"LF line ends",
         "2|Tst|Storm Wolf\n-SIDE DECK-\n1|Def|Red Storm Wolf\n",
         DeckList::LoadResult::Loaded,
         {"2 Tst Storm Wolf", Marker, "1 Def Red Storm Wolf"}},
        {"blank lines, spaced and repeated markers",
         "\r\n\r\n\r\n 1|Tst|Storm Wolf \r\n   \r\n|\r\n -side deck- \r\n1|Tst|Mirror Snare\r\n"
         "-SIDE DECK-\r\n1|Tst|Quiet Rite\r\n",
         DeckList::LoadResult::Loaded,
         {"1 Tst Storm Wolf", Marker, "1 Tst Mirror Snare", "1 Tst Quiet Rite"}},
        {"long line",
         "1|Tst|" + longName + "\r\n",
         DeckList::LoadResult::Loaded,
         {"1 Tst " + QString::fromLatin1(longName), Marker}},
        {"binary", binary, DeckList::LoadResult::Loaded, {}},
        {"oversized", QByteArray(DeckList::MaxFileSize + 1, '1'), DeckList::LoadResult::Invalid,
         before},
    };
    // For each case the prompt log and the list are reset before loading. Any result must leave
    // exactly one marker, and loading must never change the file's bytes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        program.prompt.shown.clear();
        list.setEntries(before);
        program.writeFile(QStringLiteral("decks/odd.dek"), c.bytes);
        EXPECT_EQ(list.LoadDeck(ctx().deckServices, QStringLiteral("decks/odd.dek")), c.result);
        EXPECT_EQ(list.entries().count(Marker), 1);
        if (!c.entries.isEmpty()) {
            EXPECT_EQ(list.entries(), c.entries);
        }
        if (c.result == DeckList::LoadResult::Invalid) {
            EXPECT_EQ(program.prompt.messages(), QStringList{"Invalid Deck File"});
        }
        EXPECT_EQ(readFile(program.path(QStringLiteral("decks/odd.dek"))), c.bytes);
    }
}

TEST_F(DeckListTest, MissingFilesAndAStaleLastDeckDoNothing)
{
    list.setEntries({"1 Tst Storm Wolf"});
    // An empty path and a missing file both give NoFile. After these two loads the list holds the
    // old entry followed by the marker.
    EXPECT_EQ(list.LoadDeck(ctx().deckServices, QString()), DeckList::LoadResult::NoFile);
    EXPECT_EQ(list.LoadDeck(ctx().deckServices, QStringLiteral("decks/gone.dek")),
              DeckList::LoadResult::NoFile);
    EXPECT_EQ(list.entries(), QStringList({"1 Tst Storm Wolf", Marker}));

    ctx().settings.WriteSetting(QStringLiteral("lastdeck"), program.path("decks/gone.dek"));
    // Restoring a stale lastdeck empties the list to just the marker and keeps the missing path as
    // CurrentDeckPath, yet shows no prompt.
    EXPECT_EQ(list.restoreLastDeck(ctx().deckServices), DeckList::LoadResult::NoFile);
    EXPECT_EQ(list.entries(), QStringList{Marker});
    EXPECT_EQ(list.CurrentDeckPath, program.path("decks/gone.dek"));
    EXPECT_TRUE(program.prompt.shown.empty());

    program.writeFile(QStringLiteral("decks/gone.dek"), "2|Tst|Storm Wolf\r\n");
    // Once the file exists, restoring loads it and the deck label reads "Deck (2)", so a load also
    // recounts.
    EXPECT_EQ(list.restoreLastDeck(ctx().deckServices), DeckList::LoadResult::Loaded);
    EXPECT_EQ(list.entries(), QStringList({"2 Tst Storm Wolf", Marker}));
    EXPECT_EQ(list.deckLabel, QStringLiteral("Deck (2)"));
}

TEST_F(DeckListTest, AFailedSaveKeepsTheOldFileAndThePath)
{
    program.writeFile(QStringLiteral("decks/keep.dek"), "1|Tst|Storm Wolf\r\n");
    list.setEntries({"2 Tst Ember Drake"});
    // The lastdeck check further down expects this call to have stored keep.dek in the settings
    // too.
    list.setCurrentDeckPath(ctx().deckServices, QStringLiteral("decks/keep.dek"));
    // A folder where the file should be: the write cannot happen.
    QDir().mkpath(program.path(QStringLiteral("decks/folder.dek")));
    EXPECT_FALSE(list.saveDeck(ctx().deckServices, QStringLiteral("decks/folder.dek")));
    // A missing parent folder also makes the save fail.
    EXPECT_FALSE(list.saveDeck(ctx().deckServices, QStringLiteral("no/such/folder/x.dek")));
    // Neither failed save moves the current path or lastdeck, or touches keep.dek. The failure is
    // logged to error.txt with ErrName "75".
    EXPECT_EQ(list.CurrentDeckPath, QStringLiteral("decks/keep.dek"));
    EXPECT_EQ(ctx().deckServices.settings.ReadSetting(QStringLiteral("lastdeck")),
              QStringLiteral("decks/keep.dek"));
    EXPECT_EQ(readFile(program.path(QStringLiteral("decks/keep.dek"))), "1|Tst|Storm Wolf\r\n");
    EXPECT_EQ(errorValue("ErrName"), QStringLiteral("75"));
}

TEST_F(DeckListTest, ComputeDeckAmountCountsCapsAndWritesTheLabels)
{
    struct Case {
        QStringList entries;
        int normal, fusion, side;
        QStringList after;
    };
    // Counts above 3 are capped and written back into the list: 5 becomes 3, and 9 and 4 become 3
    // in the main and side decks. Set and name match without regard to case, so the lowercase
    // chimera adds 2 to fusion. Fusion is then 1 + 2 = 3 and side is 2 + 3 = 5. For 45 only the
    // first digit is capped, giving 35 and a normal total of 12 + 35 = 47.
    const Case cases[] = {
        {{"5 Tst Storm Wolf", Marker}, 3, 0, 0, {"3 Tst Storm Wolf", Marker}},
        {{"9 Tst Storm Wolf", Marker, "4 Tst Ember Drake"},
         3,
         0,
         3,
         {"3 Tst Storm Wolf", Marker, "3 Tst Ember Drake"}},
        // A fusion card in the side deck counts as fusion and as side deck, never as normal.
        {{"2 Tst Storm Wolf", "1 Tst Twin Fang Chimera", Marker, "2 tst twin fang chimera",
          "3 Tst Mirror Snare"},
         2,
         3,
         5,
         {}},
        {{"2 Tst Dr. Quill's Lamp #2", Marker}, 0, 2, 0, {}},
        // Missing cards and sets count as normal cards.
        {{"2 Zzz Storm Wolf", "1 Tst No Such Card", "1 Tst Odd Name!", Marker}, 4, 0, 0, {}},
        {{"0 Tst Storm Wolf", "1 Def Red Storm Wolf", Marker}, 1, 0, 0, {}},
        // Two-digit counts are read as they stand; only the first digit is capped.
        {{"12 Tst Storm Wolf", "45 Tst Ember Drake", Marker},
         47,
         0,
         0,
         {"12 Tst Storm Wolf", "35 Tst Ember Drake", Marker}},
    };
    for (const Case &c : cases) {
        list.setEntries(c.entries);
        EXPECT_TRUE(list.ComputeDeckAmount(ctx().deckServices))
            << c.entries.join('|').toStdString();
        EXPECT_EQ(list.NormalNum, c.normal);
        EXPECT_EQ(list.FusionNum, c.fusion);
        EXPECT_EQ(list.SideNum, c.side);
        // ComputeDeckAmount writes the side label as "SideDeck (n)", with no space.
        EXPECT_EQ(list.deckLabel, QStringLiteral("Deck (%1)").arg(c.normal));
        EXPECT_EQ(list.fusionLabel, QStringLiteral("Fusion (%1)").arg(c.fusion));
        EXPECT_EQ(list.sideDeckLabel, QStringLiteral("SideDeck (%1)").arg(c.side));
        EXPECT_EQ(list.entries(), c.after.isEmpty() ? c.entries : c.after);
    }
    // Successful counts must never create error.txt.
    EXPECT_FALSE(QFile::exists(program.path(QStringLiteral("error.txt"))));
}

TEST_F(DeckListTest, MalformedEntriesAreReportedAndTheOldCountsKept)
{
    struct Case {
        QStringList entries;
        const char *errName;
        const char *errDesc;
    };
    // Missing parts give 5, "Invalid procedure call or argument". A count that is not a plain
    // digit string gives 13, "Type mismatch". The five-digit count gives 6, "Overflow", and so do
    // eleven entries of 3000 together.
    const Case cases[] = {
        {{"abc"}, "5", "Invalid procedure call or argument"},
        {{"Storm Wolf"}, "5", "Invalid procedure call or argument"},
        {{"2 Tst"}, "5", "Invalid procedure call or argument"},
        {{"Tst 2 Storm Wolf"}, "13", "Type mismatch"},
        {{"-1 Tst Storm Wolf"}, "13", "Type mismatch"},
        {{"2.5 Tst Storm Wolf"}, "13", "Type mismatch"},
        {{"99999 Tst Storm Wolf"}, "6", "Overflow"},
        {QStringList(11, "3000 Tst Storm Wolf"), "6", "Overflow"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries.first().toStdString());
        // Known counts of 2 normal and 1 side are set before each case, so the test can see that a
        // failure keeps them.
        counted({"2 Tst Storm Wolf", Marker, "1 Tst Ember Drake"});
        program.prompt.shown.clear();
        QSignalSpy countsChanged(&list, &DeckList::countsChanged);
        // A valid entry comes before the bad one. The unchanged counts show that nothing counted
        // before the error is kept, and no countsChanged is emitted.
        list.setEntries(QStringList{"1 Tst Mirror Snare"} + c.entries + QStringList{Marker});
        EXPECT_FALSE(list.ComputeDeckAmount(ctx().deckServices));
        EXPECT_EQ(countsChanged.count(), 0);
        EXPECT_EQ(list.NormalNum, 2);
        EXPECT_EQ(list.SideNum, 1);
        EXPECT_EQ(list.deckLabel, QStringLiteral("Deck (2)"));
        EXPECT_EQ(list.sideDeckLabel, QStringLiteral("SideDeck (1)"));
        ASSERT_EQ(program.prompt.messages().size(), 1);
        EXPECT_TRUE(program.prompt.messages().first().startsWith("There has been an error!"));
        // The function name in the log is "ComputerDeckAmount", exactly as written here.
        EXPECT_EQ(errorValue("Funct"), QStringLiteral("ComputerDeckAmount"));
        EXPECT_EQ(errorValue("ErrName"), QString::fromLatin1(c.errName));
        EXPECT_EQ(errorValue("ErrDesc"), QString::fromLatin1(c.errDesc));
    }
}

TEST_F(DeckListTest, DeletingCopiesAndClearingAll)
{
    struct Case {
        QStringList entries;
        qsizetype index;
        bool deleted;
        QStringList after;
    };
    // A deletion takes one copy off the count and removes the entry when its last copy goes. A
    // two-digit count is reduced whole, so 12 becomes 11. "abc def" is removed as a whole entry.
    // The marker, a one-word entry and an index past the end are refused, and the list is left
    // unchanged.
    const Case cases[] = {
        {{"3 Tst Storm Wolf", Marker}, 0, true, {"2 Tst Storm Wolf", Marker}},
        {{"1 Tst Storm Wolf", Marker}, 0, true, {Marker}},
        {{Marker, "1 Tst Storm Wolf"}, 1, true, {Marker}},
        {{"12 Tst Storm Wolf", Marker}, 0, true, {"11 Tst Storm Wolf", Marker}},
        {{"abc def", Marker}, 0, true, {Marker}},
        {{"1 Tst Storm Wolf", Marker}, 1, false, {"1 Tst Storm Wolf", Marker}},
        {{"x", Marker}, 0, false, {"x", Marker}},
        {{"1 Tst Storm Wolf", Marker}, 5, false, {"1 Tst Storm Wolf", Marker}},
    };
    for (const Case &c : cases) {
        list.setEntries(c.entries);
        EXPECT_EQ(list.deleteCopy(ctx().deckServices, c.index), c.deleted) << c.index;
        EXPECT_EQ(list.entries(), c.after);
    }

    counted({"2 Tst Storm Wolf", Marker, "1 Tst Ember Drake"});
    // clearAll resets the list to just the marker, zeroes all three counts and writes its own
    // labels. Its side label is "Side Deck (0)", with a space.
    list.clearAll();
    EXPECT_EQ(list.entries(), QStringList{Marker});
    EXPECT_FALSE(list.hasDeckEntries());
    EXPECT_EQ(list.NormalNum + list.FusionNum + list.SideNum, 0);
    EXPECT_EQ(QStringList({list.deckLabel, list.fusionLabel, list.sideDeckLabel}),
              QStringList({"Deck (0)", "Fusion (0)", "Side Deck (0)"}));
}
