/*
 * Tests for taking a DeckList into play. LoadDeckIntoQ fills the table's deck and fusion zones,
 * numbers the cards and reports the counts. renumberDeck moves those numbers into a host or client
 * range, and UseThisDeck checks the deck, asks, loads and shuffles. Each fixture test builds a
 * TestProgram from the "small" fixture plus a hand-written "xtr" set and fills the DeckList member
 * with "count set name" entries. It then reads the outcome back through the program's table,
 * prompt, log, settings and commands. The last test uses the bundled data instead, because it
 * needs a legal deck file.
 */
#include "decks/deck_list.h"
#include "decks/deck_loader.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace tavlora;
using tavlora::test::TestProgram;

namespace {

// Entries after this marker form the side deck, and every test here expects them to stay out of
// play.
const QString Marker = DeckList::SideDeckMarker;

// One card as placed on the table. The defaulted == lets a whole zone be compared with a single
// EXPECT_EQ.
struct Loaded {
    QString name;
    int tableNo;
    bool operator==(const Loaded &) const = default;
};

// Tests index zones from 1 and expect size() to be one above the card count, so slot 0 holds no
// card. Walking cards() yields only the placed cards, in zone order.
std::vector<Loaded> zone(const Zone &cards)
{
    std::vector<Loaded> out;
    for (const CardRecord &card : cards.cards())
        out.push_back({card.name, card.tableNo});
    return out;
}

class DeckLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.copyFixture(QStringLiteral("small"));
        // Adds two cards in a set "xtr", written as CRLF key=value sections. The first test lists
        // both cards and expects neither of them in the deck or the fusion deck.
        program.writeFile(QStringLiteral("sets/xtr.ptcg"),
                          "[No Fusion Key]\r\ngroup=Beast\r\natk=100\r\n"
                          "[Odd Name!]\r\ngroup=Beast\r\nfusion=False\r\n");
    }
    AppContext &ctx() { return *program.ctx; }
    TableState &table() { return ctx().table; }
    // Reads the block before the log's last one, which is where the expected "<Game>" line is
    // found.
    QString lastLogLine() { return ctx().log.document()->lastBlock().previous().text(); }

    TestProgram program;
    DeckList list;
};

} // namespace

TEST_F(DeckLoaderTest, LoadsTheMainPartIntoDeckAndFusionDeck)
{
    // Traced: Storm Wolf takes 1 and 2, Twin Fang Chimera 3 (fusion), Ember Drake 4, and the
    // lower-case "tst" Lamp 5 and 6 (fusion). "abc", both Xtr cards, the unknown set "Zzz" and the
    // nameless "2 Tst" add nothing. Mirror Snare is after the marker. Both zones share one count,
    // so the numbers run on in list order across them.
    list.setEntries({"2 Tst Storm Wolf", "1 Tst Twin Fang Chimera", "abc", "1 Xtr No Fusion Key",
                     "1 Xtr Odd Name!", "1 Zzz Storm Wolf", "2 Tst", "1 Tst Ember Drake",
                     "2 tst Dr. Quill's Lamp #2", Marker, "3 Tst Mirror Snare"});
    // The load stores this path as the "lastdeck" setting, as checked below.
    list.CurrentDeckPath = QStringLiteral("decks/mine.dek");

    const DeckLoadResult result = LoadDeckIntoQ(ctx().deckPlay, list);

    EXPECT_EQ(zone(table().DeckCards()),
              (std::vector<Loaded>{{"Storm Wolf", 1}, {"Storm Wolf", 2}, {"Ember Drake", 4}}));
    EXPECT_EQ(zone(table().FusionCards()), (std::vector<Loaded>{{"Twin Fang Chimera", 3},
                                                                {"Dr. Quill's Lamp #2", 5},
                                                                {"Dr. Quill's Lamp #2", 6}}));
    EXPECT_TRUE(table().FusionCards()[1].fromFusion);
    EXPECT_FALSE(table().DeckCards()[1].fromFusion);
    EXPECT_EQ(table().DeckCards()[1].set, QStringLiteral("tst"));
    // Index 3 is Ember Drake, and its ATK is read from the set file as text.
    EXPECT_EQ(table().DeckCards()[3].atk, QStringLiteral("2000"));
    EXPECT_TRUE(ctx().duel.DeckLoaded());
    // The counts are of cards placed, not entries: six card entries give 3 and 3.
    EXPECT_EQ(result.main, 3);
    EXPECT_EQ(result.fusion, 3);
    EXPECT_TRUE(result.fusionMenu);
    EXPECT_FALSE(result.openSettings);
    EXPECT_EQ(program.prompt.messages(),
              QStringList{"3 Cards Loaded into the Main Deck.\r\n3 Cards Loaded into the Fusion "
                          "Deck.\r\n6 Total Cards Loaded."});
    EXPECT_EQ(lastLogLine(),
              QStringLiteral("<Game> Ann loaded their deck (3 in Deck, 3 in fusion)"));
    EXPECT_EQ(ctx().settings.ReadSetting(QStringLiteral("lastdeck")),
              QStringLiteral("decks/mine.dek"));
    EXPECT_TRUE(ctx().commands.isEnabled(QStringLiteral("SearchFusionDeck")));
    // Taking a deck into play leaves the list alone.
    EXPECT_EQ(list.size(), 11);
}

// Case one traced: 30 wolves take 1 to 30 and three chimeras take 31 to 33 (fusion). Drakes then
// run from 34 until the stop at 59, so only 26 of the 30 load, giving main 30 + 26 = 56 and fusion
// 3. Case two: 55 + 3 + 1 is exactly 59.
TEST_F(DeckLoaderTest, StopsAfterFiftyNineCopiesAndDropsAnEarlierDeck)
{
    struct Case {
        QStringList entries;
        const char *lastCard; // the 59th card, the last one loaded
    };
    const Case cases[] = {
        {{"30 Tst Storm Wolf", "3 Tst Twin Fang Chimera", "30 Tst Ember Drake",
          "10 Tst Mirror Snare", Marker},
         "Ember Drake"},
        // The last entry starts at the 59th card: all 59 load.
        {{"55 Tst Storm Wolf", "3 Tst Twin Fang Chimera", "1 Tst Mirror Snare", Marker},
         "Mirror Snare"},
    };
    // Declared outside the loop so that the later single load can reuse it.
    DeckLoadResult result;
    for (const Case &c : cases) {
        list.setEntries(c.entries);
        result = LoadDeckIntoQ(ctx().deckPlay, list);
        EXPECT_EQ(result.main, 56) << c.lastCard;
        EXPECT_EQ(result.fusion, 3) << c.lastCard;
        // 57 slots are the 56 main cards plus the empty slot 0, so index 56 is the last main card.
        ASSERT_EQ(table().DeckCards().size(), 57) << c.lastCard;
        EXPECT_EQ(table().DeckCards()[56].name, QString::fromLatin1(c.lastCard));
        EXPECT_EQ(table().DeckCards()[56].tableNo, 59) << c.lastCard;
        EXPECT_EQ(program.prompt.messages().back(),
                  QStringLiteral("56 Cards Loaded into the Main Deck.\r\n3 Cards Loaded into the "
                                 "Fusion Deck.\r\n59 Total Cards Loaded."));
    }

    // A further load replaces the 59-card deck outright. Only the one main card remains, numbered
    // from 1 again, and the side-deck wolves are not loaded.
    list.setEntries({"1 Tst Mirror Snare", Marker, "3 Tst Storm Wolf"});
    result = LoadDeckIntoQ(ctx().deckPlay, list);
    EXPECT_EQ(zone(table().DeckCards()), (std::vector<Loaded>{{"Mirror Snare", 1}}));
    EXPECT_TRUE(zone(table().FusionCards()).empty());
    // With no fusion card, the fusion menu is not offered.
    EXPECT_FALSE(result.fusionMenu);
    EXPECT_EQ(lastLogLine(),
              QStringLiteral("<Game> Ann loaded their deck (1 in Deck, 0 in fusion)"));
}

TEST_F(DeckLoaderTest, AnEmptyUserNameAsksForTheSettings)
{
    // An empty name makes the load ask for the settings after it reports the counts.
    ctx().user.UserName.clear();
    // The marker comes first, so every card is in the side deck and nothing loads.
    list.setEntries({Marker, "1 Tst Storm Wolf"});
    // The editor is hidden between the counts and the question for a name.
    QStringList hiddenAfter;
    const DeckLoadResult result =
        LoadDeckIntoQ(ctx().deckPlay, list, [&] { hiddenAfter = program.prompt.messages(); });
    EXPECT_EQ(result.main, 0);
    EXPECT_TRUE(result.openSettings);
    ASSERT_EQ(hiddenAfter.size(), 1);
    EXPECT_TRUE(hiddenAfter.front().startsWith(QStringLiteral("0 Cards Loaded")));
    EXPECT_EQ(program.prompt.messages().back(),
              QStringLiteral("You dont have a username! Let me help you with that."));
    // Only the empty slot 0 is left.
    EXPECT_EQ(table().DeckCards().size(), 1);
}

TEST_F(DeckLoaderTest, RenumberingKeepsEveryNumberUniqueOnTheSharedTable)
{
    // Traced: 30 wolves, 20 chimeras (fusion) and 9 of the 30 drakes reach the 59-card stop. That
    // gives 39 main cards and 20 fusion cards.
    list.setEntries(
        {"30 Tst Storm Wolf", "20 Tst Twin Fang Chimera", "30 Tst Ember Drake", Marker});
    LoadDeckIntoQ(ctx().deckPlay, list);
    // Each size counts slot 0, hence the two minus ones.
    ASSERT_EQ(table().DeckCards().size() - 1 + table().FusionCards().size() - 1, 59);

    std::set<int> used;
    // The same table is renumbered for the host and then for the client. The set collects numbers
    // across both rounds, so any overlap between the two ranges fails an insert.
    for (const bool client : {false, true}) {
        renumberDeck(table(), client);
        const int low = client ? 61 : 1;
        const int high = client ? 119 : 59;
        for (const auto *cards : {&table().DeckCards(), &table().FusionCards()}) {
            for (qsizetype i = 1; i < cards->size(); ++i) {
                const int n = (*cards)[i].tableNo;
                EXPECT_GE(n, low);
                EXPECT_LE(n, high);
                EXPECT_TRUE(used.insert(n).second) << n;
            }
        }
        // Main cards are numbered first: deck index 5 gets 5, and the first fusion card follows
        // the 39 main cards at 40. The client's numbers are the same plus 60.
        EXPECT_EQ(table().DeckCards()[5].tableNo, 5 + (client ? 60 : 0));
        EXPECT_EQ(table().FusionCards()[1].tableNo, 40 + (client ? 60 : 0));
    }
    // 59 cards in each of two rounds, all distinct.
    EXPECT_EQ(used.size(), 118u);
}

TEST_F(DeckLoaderTest, ADeckLoadedWhileConnectedTakesItsOwnHalf)
{
    // After a soft reset the connection stays and nothing renumbers the deck but the loading.
    list.setEntries({"2 Tst Storm Wolf", "1 Tst Twin Fang Chimera", Marker});
    // The same list is loaded again in each mode, and each load rebuilds the zones.
    for (const ConnectionMode mode :
         {ConnectionMode::Client, ConnectionMode::Host, ConnectionMode::Alone}) {
        ctx().session.setMode(mode);
        LoadDeckIntoQ(ctx().deckPlay, list);
        const int offset = mode == ConnectionMode::Client ? 60 : 0;
        // Host and alone both give the fusion card 3, and only the client's numbers are shifted by
        // 60.
        const int fusionNo = mode == ConnectionMode::Alone ? 3 : 3 + offset;
        EXPECT_EQ(zone(table().DeckCards()),
                  (std::vector<Loaded>{{"Storm Wolf", 1 + offset}, {"Storm Wolf", 2 + offset}}))
            << connectionModeText(mode).toStdString();
        EXPECT_EQ(zone(table().FusionCards()),
                  (std::vector<Loaded>{{"Twin Fang Chimera", fusionNo}}))
            << connectionModeText(mode).toStdString();
    }
}

// Walks UseThisDeck through three cases: an illegal deck, a legal deck refused at the question,
// and a locked use that skips the question. After each it checks the menus and the duel state.
TEST(UseThisDeck, ChecksAsksLoadsAndShuffles)
{
    TestProgram program;
    program.copyBundledData();
    AppContext &ctx = *program.ctx;
    DeckList list;
    // Both menus start closed, so each step shows whether UseThisDeck opened them.
    ctx.commands.setEnabled(QStringLiteral("gameplay"), false);
    ctx.commands.setEnabled(QStringLiteral("HP"), false);
    auto menusOpened = [&] { return ctx.commands.isEnabled(QStringLiteral("gameplay")); };
    // The life-point box opens with a deck in play, and only then.
    auto lifePointsOpen = [&] { return ctx.commands.isEnabled(QStringLiteral("HP")); };
    const QString question = QStringLiteral("Are you sure you want to use this deck?");

    // Illegal: the message, nothing else.
    list.setEntries({"1 Lob Quiet Harvest", Marker});
    // The counts are brought up to date before UseThisDeck checks them.
    list.ComputeDeckAmount(ctx.deckServices);
    UseDeckOutcome outcome = UseThisDeck(ctx.deckPlay, list, false);
    EXPECT_FALSE(outcome.legal);
    EXPECT_EQ(program.prompt.shown.back().kind, QStringLiteral("message"));
    EXPECT_FALSE(ctx.duel.DeckLoaded());
    EXPECT_FALSE(menusOpened());
    EXPECT_FALSE(lifePointsOpen());

    ASSERT_EQ(list.LoadDeck(ctx.deckServices, QStringLiteral("decks/starter.dek")),
              DeckList::LoadResult::Loaded);
    // Answered No: no deck, but the menus follow the passed checks.
    program.prompt.yesNoAnswers = {false};
    outcome = UseThisDeck(ctx.deckPlay, list, false);
    EXPECT_TRUE(outcome.legal);
    EXPECT_FALSE(outcome.loaded);
    EXPECT_EQ(program.prompt.shown.back().text, question);
    EXPECT_EQ(program.prompt.shown.back().caption, QStringLiteral("Tavlora V0.6.3"));
    EXPECT_FALSE(ctx.duel.DeckLoaded());
    EXPECT_TRUE(menusOpened());
    EXPECT_FALSE(lifePointsOpen());
    // Closed again, so the locked run has to open the menu itself.
    ctx.commands.setEnabled(QStringLiteral("gameplay"), false);

    // Locked: no question; loaded, shuffled, draw count back to 0.
    ctx.duel.setDrawCount(7);
    // Emptied so the loop below sees only what the locked run showed.
    program.prompt.shown.clear();
    outcome = UseThisDeck(ctx.deckPlay, list, true);
    EXPECT_TRUE(outcome.loaded);
    EXPECT_TRUE(outcome.unlock);
    EXPECT_EQ(outcome.load.main, list.NormalNum);
    EXPECT_EQ(ctx.duel.DrawCount(), 0);
    EXPECT_EQ(ctx.table.cardsLeft(), list.NormalNum);
    EXPECT_TRUE(menusOpened());
    EXPECT_TRUE(lifePointsOpen());
    for (const auto &shown : program.prompt.shown)
        EXPECT_NE(shown.text, question);
    // Loading numbers cards in ascending order, so any unsorted sequence after the use shows that
    // a shuffle happened.
    QList<int> order;
    for (const CardRecord &card : ctx.table.DeckCards().cards())
        order.append(card.tableNo);
    QList<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NE(order, sorted); // shuffled
}
