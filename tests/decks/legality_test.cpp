/*
 * Tests the restricted-card lookup and its displayed text, adding and moving card copies between
 * the main deck and the side deck under those limits, the deck legality checks, and the bundled
 * decks. Entries before the side-deck marker belong to the main deck and entries after it to the
 * side deck. Each table-driven case sets the entries, clears the prompt, makes one call and then
 * compares the returned flag, the resulting entries and the last prompt message. Only cases that
 * change the list return true.
 */
#include "decks/deck_list.h"
#include "decks/deck_loader.h"
#include "decks/legality.h"
#include "decks/restricted_list.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TestProgram;

namespace {

// Both tests and expected lists use this marker to split main entries from side entries, so the
// index of a row relative to it decides which deck that row is in.
const QString Marker = DeckList::SideDeckMarker;

class LegalityTest : public ::testing::Test {
protected:
    // Each test works on a copy of the "small" fixture, which supplies the TST and LOB cards that
    // the cases name.
    void SetUp() override { program.copyFixture(QStringLiteral("small")); }
    AppContext &ctx() { return *program.ctx; }
    // Returns the newest prompt message, or an empty string when nothing was shown, so a case that
    // expects no message compares against "".
    QString lastMessage() const
    {
        const QStringList messages = program.prompt.messages();
        return messages.isEmpty() ? QString() : messages.back();
    }

    TestProgram program;
    DeckList list;
};

} // namespace

// Only letter case is ignored. A doubled space, a leading space or a backtick in place of the
// apostrophe misses the list and gets the default of 3, as does an empty name.
TEST(RestrictedList, LimitsMatchNamesInAnyCaseAndNothingElse)
{
    const std::pair<const char *, int> cases[] = {
        {"Quiet Harvest", 1},
        {"QUIET HARVEST", 1},
        {"quiet harvest", 1},
        {"Kaelith's Mirror", 1},
        {"Kaelith, Ember Sovereign", 1},
        {"Quiet  Harvest", 3},
        {" Quiet Harvest", 3},
        {"Kaelith`s Mirror", 3},
        {"Unity Loom", 2},
        {"bog spirit's bargain", 2},
        {"Storm Wolf", 3},
        {"", 3},
    };
    for (const auto &[name, limit] : cases)
        EXPECT_EQ(RestrictedLimit(QString::fromLatin1(name)), limit) << name;
}

TEST(RestrictedList, TheShownTextHoldsTheSameNamesAsTheLookup)
{
    const QString text = restrictedListText();
    // The text must end in CRLF; chopping those two bytes keeps split from yielding a trailing
    // empty line.
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
    // 44 lines are 8 header lines, 28 limited names, 3 separator lines and 5 semi-limited names.
    ASSERT_EQ(lines.size(), 44);
    const QStringList fixed{
        "Restricted List",   "Valid as of 12/2/02", "Forbidden Cards:", "(Zero Per Deck)", "",
        "None at this time", "Limited Cards:",      "(One Per Deck)"};
    EXPECT_EQ(lines.mid(0, 8), fixed);
    EXPECT_EQ(lines.mid(36, 3), QStringList({"", "Semi-Limited Cards:", "(Two Per Deck)"}));
    // The limited names sit at indices 8 to 35 and the semi-limited names at 39 to 43; the order
    // must also match restrictedNames.
    const QStringList limited = lines.mid(8, 28);
    const QStringList semiLimited = lines.mid(39, 5);
    EXPECT_EQ(limited, restrictedNames(1));
    EXPECT_EQ(semiLimited, restrictedNames(2));
    for (const QString &name : limited)
        EXPECT_EQ(RestrictedLimit(name), 1) << name.toStdString();
    for (const QString &name : semiLimited)
        EXPECT_EQ(RestrictedLimit(name), 2) << name.toStdString();
}

// QStringList::contains compares case-sensitively, so each restricted name must match a section
// name of some bundled set letter for letter.
TEST(RestrictedList, EveryNameIsACardOfTheBundledSetsSpelledExactly)
{
    TestProgram program;
    program.copyBundledData();
    QStringList sectionNames;
    for (const QString &set : program.ctx->cards.setCodes())
        sectionNames += program.ctx->cards.setFile(set)->sectionNames();
    for (const QString &name : restrictedNames(1) + restrictedNames(2))
        EXPECT_TRUE(sectionNames.contains(name)) << name.toStdString();
}

TEST_F(LegalityTest, AddingACopyHonoursTheLimitOfEachEntry)
{
    struct Case {
        QStringList entries;
        const char *set;
        const char *name;
        DeckSide target;
        // An empty list here means addCopy must return false and leave the entries as they were.
        QStringList after; // empty: unchanged
        const char *message;
    };
    const auto Main = DeckSide::Main;
    const auto Side = DeckSide::Side;
    // Storm Wolf has the default limit of 3 and Unity Loom has 2. The refusal text ends in a
    // period when the target is the main deck and has none when it is the side deck. Empty card or
    // set arguments are refused before any lookup.
    const Case cases[] = {
        {{Marker}, "TST", "Storm Wolf", Main, {"1 Tst Storm Wolf", Marker}, ""},
        {{Marker}, "TST", "Storm Wolf", Side, {Marker, "1 Tst Storm Wolf"}, ""},
        {{"2 Tst Storm Wolf", Marker}, "TST", "Storm Wolf", Main, {"3 Tst Storm Wolf", Marker}, ""},
        {{"3 Tst Storm Wolf", Marker},
         "TST",
         "Storm Wolf",
         Main,
         {},
         "You already have 3 TST Storm Wolf in your deck AND Side Deck"},
        // Entries are held against the limit one at a time, never summed.
        {{"2 Tst Storm Wolf", Marker},
         "TST",
         "Storm Wolf",
         Side,
         {"2 Tst Storm Wolf", Marker, "1 Tst Storm Wolf"},
         ""},
        {{"2 Tst Storm Wolf", Marker, "3 Tst Storm Wolf"},
         "TST",
         "Storm Wolf",
         Side,
         {},
         "You already have 3 TST Storm Wolf in your deck AND Side Deck"},
        // Any set code and letter case: the entry found is raised and keeps its set code.
        {{"2 Def storm wolf", Marker}, "TST", "Storm Wolf", Main, {"3 Def storm wolf", Marker}, ""},
        {{"1 Lob Quiet Harvest", Marker},
         "LOB",
         "Quiet Harvest",
         Main,
         {},
         "Quiet Harvest is restricted to 1 per deck."},
        {{"1 Lob Quiet Harvest", Marker},
         "LOB",
         "Quiet Harvest",
         Side,
         {},
         "Quiet Harvest is restricted to 1 per deck"},
        {{Marker, "1 Lob Quiet Harvest"},
         "LOB",
         "Quiet Harvest",
         Main,
         {},
         "Quiet Harvest is restricted to 1 per deck."},
        {{Marker, "1 Lob Unity Loom"},
         "LOB",
         "Unity Loom",
         Main,
         {"1 Lob Unity Loom", Marker, "1 Lob Unity Loom"},
         ""},
        {{"1 Lob Unity Loom", Marker, "1 Lob Unity Loom"},
         "LOB",
         "Unity Loom",
         Main,
         {"2 Lob Unity Loom", Marker, "1 Lob Unity Loom"},
         ""},
        {{"2 Lob Unity Loom", Marker},
         "LOB",
         "Unity Loom",
         Side,
         {},
         "Unity Loom is restricted to 2 per deck"},
        {{Marker}, "TST", "", Main, {}, "Pick a card from a set before you place it in your deck"},
        {{Marker}, "", "Storm Wolf", Main, {}, "Select a set"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " into " + c.entries.join('|').toStdString());
        list.setEntries(c.entries);
        // The counts are recomputed from the new entries before adding. Clearing the prompt
        // afterwards makes lastMessage report only what addCopy showed.
        list.ComputeDeckAmount(ctx().deckServices);
        program.prompt.shown.clear();
        const bool added = addCopy(ctx().deckServices, list, QString::fromLatin1(c.set),
                                   QString::fromLatin1(c.name), c.target);
        EXPECT_EQ(added, c.after.size() > 0);
        EXPECT_EQ(list.entries(), c.after.isEmpty() ? c.entries : c.after);
        EXPECT_EQ(lastMessage(), QString::fromLatin1(c.message));
    }
    // The added copy is counted at once.
    list.setEntries({Marker});
    // addCopy updates the counts itself; SideNum is 1 without another ComputeDeckAmount.
    addCopy(ctx().deckServices, list, QStringLiteral("TST"), QStringLiteral("Storm Wolf"),
            DeckSide::Side);
    EXPECT_EQ(list.SideNum, 1);
}

TEST_F(LegalityTest, MovingACopyBetweenDeckAndSideDeck)
{
    struct Case {
        QStringList entries;
        // The row index counts the marker too. In {"1 Tst Storm Wolf", Marker}, row 1 is the
        // marker, and -1 means nothing is selected.
        qsizetype selected;
        DeckSide target;
        const char *setChoice;
        QStringList after; // empty: unchanged
        const char *message;
    };
    const auto Main = DeckSide::Main;
    const auto Side = DeckSide::Side;
    // A move shifts one copy: 2 copies at row 0 sent to a side deck that already holds 1 leave 1
    // and 2. Moving a card into the side deck needs a set choice, while moving back to the main
    // deck accepts "". Selecting the marker row is refused without a message. Unlike adding, the
    // refusal text uses the entry's own spelling.
    const Case cases[] = {
        {{"1 Tst Storm Wolf", Marker}, 0, Side, "All", {Marker, "1 Tst Storm Wolf"}, ""},
        {{"2 Tst Storm Wolf", Marker, "1 Tst Storm Wolf"},
         0,
         Side,
         "All",
         {"1 Tst Storm Wolf", Marker, "2 Tst Storm Wolf"},
         ""},
        {{Marker, "2 Tst Storm Wolf"},
         1,
         Main,
         "",
         {"1 Tst Storm Wolf", Marker, "1 Tst Storm Wolf"},
         ""},
        {{"1 Tst Ember Drake", Marker, "1 Tst Storm Wolf"},
         2,
         Main,
         "",
         {"1 Tst Ember Drake", "1 Tst Storm Wolf", Marker},
         ""},
        {{"1 Tst Storm Wolf", Marker}, 1, Side, "All", {}, ""},
        {{"1 Tst Storm Wolf", Marker},
         -1,
         Side,
         "All",
         {},
         "Pick a card from the Deck before you place it in your Side Deck"},
        {{Marker, "1 Tst Storm Wolf"}, -1, Main, "", {}, "Pick a card first"},
        {{"1 Tst Storm Wolf", Marker}, 0, Side, "", {}, "Select a set"},
        {{Marker, "1 Tst Storm Wolf"}, 1, Side, "All", {}, "Please Select a Card in your Deck"},
        {{"1 Tst Storm Wolf", Marker}, 0, Main, "", {}, "Please Select a Card in your Side Deck"},
        // Only an entry already over its limit refuses a move; the list is left as it was.
        {{"1 Lob Quiet Harvest", Marker, "2 Lob Quiet Harvest"},
         0,
         Side,
         "All",
         {},
         "quiet harvest is restricted to 1 per deck."},
        {{"1 Tst Storm Wolf", Marker, "4 Tst Storm Wolf"},
         0,
         Side,
         "All",
         {},
         "You already have 3 Tst storm wolf in your deck AND Side Deck"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries.join('|').toStdString() + " row " + std::to_string(c.selected));
        list.setEntries(c.entries);
        program.prompt.shown.clear();
        // A true return from moveCopy must coincide with a changed list.
        const bool moved = moveCopy(ctx().deckServices, list, c.selected, c.target,
                                    QString::fromLatin1(c.setChoice));
        EXPECT_EQ(moved, c.after.size() > 0);
        EXPECT_EQ(list.entries(), c.after.isEmpty() ? c.entries : c.after);
        EXPECT_EQ(lastMessage(), QString::fromLatin1(c.message));
    }
}

TEST_F(LegalityTest, TheFourChecksInOrder)
{
    // Counts of 40 already pass, and fusion cards are not counted here: 0 normal with 5 fusion
    // reports 0.
    const QString tooFew = QStringLiteral("A legal deck must have more then 40 non fusion cards, "
                                          "you have %1 cards.");
    const QString side = QStringLiteral("A Side Deck MUST have EXACTLY 15 cards. If it doesnt have "
                                        "15 cards the WHOLE Side Deck CANNOT be used");
    const QString tooMany = QStringLiteral("Nah! Thats too many cards, 59 or under please.");
    struct Case {
        int normal, fusion, sideDeck;
        QString message;
    };
    // Side-deck counts of 0 and 15 pass, while 14 and 16 fail. 30 normal with 16 side reports the
    // side rule, not too few, so the side check comes first. The upper bound adds fusion to normal
    // cards: 45+14 passes and 45+15 does not.
    const Case cases[] = {
        {40, 0, 0, {}},           {59, 0, 15, {}},   {45, 14, 15, {}},  {39, 0, 0, tooFew.arg(39)},
        {0, 5, 0, tooFew.arg(0)}, {50, 0, 14, side}, {30, 0, 16, side}, {45, 15, 0, tooMany},
        {60, 0, 0, tooMany},
    };
    // One real entry keeps the list from being empty. The counts are then set directly rather than
    // computed from the entries.
    list.setEntries({"1 Tst Storm Wolf", Marker});
    for (const Case &c : cases) {
        list.NormalNum = qint16(c.normal);
        list.FusionNum = qint16(c.fusion);
        list.SideNum = qint16(c.sideDeck);
        program.prompt.shown.clear();
        EXPECT_EQ(deckLegalityProblem(list), c.message) << c.normal << " " << c.fusion;
        // CheckDeckLegality returns whether there is no problem and shows exactly the same text
        // once through the notifier.
        EXPECT_EQ(CheckDeckLegality(ctx().notifier, list), c.message.isEmpty());
        EXPECT_EQ(program.prompt.messages(),
                  c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    // A list holding only the marker is no deck, whatever the counts say.
    list.clearAll();
    list.NormalNum = 40;
    EXPECT_EQ(deckLegalityProblem(list), QStringLiteral("Please load or create a deck"));
}

TEST(BundledDecks, LoadAndPassTheLegalityChecks)
{
    TestProgram program;
    program.copyBundledData();
    AppContext &ctx = *program.ctx;
    // Every *.dek file in the bundled decks folder is checked, and there must be at least one.
    const QStringList decks =
        QDir(program.path(QStringLiteral("decks"))).entryList({"*.dek"}, QDir::Files);
    ASSERT_FALSE(decks.isEmpty());
    for (const QString &file : decks) {
        SCOPED_TRACE(file.toStdString());
        DeckList list;
        ASSERT_EQ(list.LoadDeck(ctx.deckServices, QStringLiteral("decks/") + file),
                  DeckList::LoadResult::Loaded);
        EXPECT_EQ(deckLegalityProblem(list), QString());
        for (const QString &entry : list.entries()) {
            if (entry == Marker)
                continue;
            // Each entry must parse into count, set and name. Its count may not exceed the card's
            // restricted limit, and the card must resolve to something other than CardNames::Bad.
            const auto parts = readEntryByPosition(entry);
            ASSERT_TRUE(parts) << entry.toStdString();
            EXPECT_LE(*deckEntryCount(parts->count), RestrictedLimit(parts->name))
                << entry.toStdString();
            EXPECT_NE(ctx.cards.LoadCardInfo(parts->set, parts->name, false).name, CardNames::Bad)
                << entry.toStdString();
        }
        // Counting and loading read the entries alike: every counted copy is loaded.
        const DeckLoadResult loaded = LoadDeckIntoQ(ctx.deckPlay, list);
        EXPECT_EQ(loaded.main, list.NormalNum);
        EXPECT_EQ(loaded.fusion, list.FusionNum);
    }
    // Loading and checking all bundled decks must not have written an error.txt into the program
    // folder.
    EXPECT_FALSE(QFile::exists(program.path(QStringLiteral("error.txt"))));
}
