/*
 * Tests the hand actions: drawing hidden or shown, shuffling, discarding at random, looking at
 * zones, asking for the opponent's graveyard, viewing the top of the pile, and listing the hand.
 * Each test builds a TableFixture and calls an action through its TablePlay. It then checks the
 * table's zones, the duel's draw counters, the game lines and log, the prompts shown, and the
 * signals caught by QSignalSpy on the table requests. Tests that loop over cases often reuse one
 * fixture, so each case first calls clearRecords, resets the hand or closes the viewer, which
 * keeps one case's output out of the next case's checks. FixedRandom, passed in through
 * withRandom, replaces the fixture's chance so that a random discard picks a known row.
 */
#include "base/duel_state.h"
#include "base/random_source.h"
#include "chat/duel_log.h"
#include "support/test_support.h"
#include "table/card_viewer.h"
#include "table/hand_actions.h"
#include "table/move_actions.h"
#include "table/table_requests.h"
#include "table/table_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace tavlora;
using tavlora::test::cardNamed;
using tavlora::test::pileNames;
using tavlora::test::TableFixture;

namespace {

// Free-function form so the checks read gameLines(f); the tests call clearRecords between steps so
// it holds only the lines of the step being checked.
QStringList gameLines(const TableFixture &f)
{
    return f.gameLines();
}

// Builds the card reference that game lines embed, e.g. ref("Pale Moth") gives {card='Pale Moth'
// set='lob'}; the set defaults to the one the fixture's cards use.
QString ref(const QString &name, const QString &set = QStringLiteral("lob"))
{
    return QStringLiteral("{card='%1' set='%2'}").arg(name, set);
}

// Chance that answers with a chosen value (kept inside the range asked for).
class FixedRandom : public RandomSource {
public:
    // The answer wanted before clamping; 1 unless a test sets it.
    int value = 1;
    // Clamping keeps any chosen value legal, e.g. value 7 asked for 1..1 returns 1, which is how a
    // one-card hand still loses its card.
    int uniform(int low, int high) override { return std::clamp(value, low, high); }
};

// The fixture's actions with another source of chance.
TablePlay withRandom(TablePlay &p, RandomSource &random)
{
    // Passes every member of p along in order and replaces only the random source, so the action
    // still works on the fixture's table, duel and records.
    return TablePlay{p.table,        p.requests,       p.duel,     p.log,       p.sender,
                     p.session,      p.cards,          p.notifier, p.user,      random,
                     p.selectedCard, p.lastCardPlayed, p.commands, p.programDir};
}

// Three distinct names; loops pick them with i % 3, so the names cycle as numbers grow.
const QStringList threeCards{"Pale Moth", "Mirrorfin Carp", "Lumenmote Sprite"};

} // namespace

// One hidden draw then one shown draw from a three-card pile, checking hand, pile, counters and
// both log forms.
TEST(DrawCard, HiddenAndShownDrawsTakeTheTopCardIntoTheHand)
{
    TableFixture f;
    f.loadPile(threeCards);
    // Zone entries count from 1, so this turns the first pile card face down and sideways; the
    // checks on HandCards()[1] then show that a drawn card arrives face up and upright even after
    // a hidden draw.
    f.ctx.table.DeckCards().modify(1, [](CardRecord &c) { c.faceDown = c.horizontal = true; });

    // false is the hidden draw: its game line gives only the counts, while the shown draw below
    // names the card with a reference.
    drawCommand(f.play, false);
    drawCommand(f.play, true);

    const TableState &t = f.ctx.table;
    EXPECT_EQ(t.handRows(), QStringList({"Pale Moth", "Mirrorfin Carp"}));
    EXPECT_FALSE(t.HandCards()[1].faceDown);
    EXPECT_FALSE(t.HandCards()[1].horizontal);
    EXPECT_EQ(t.HandCards()[2].tableNo, 2);
    // Taken cards stay in the pile as DRAWN entries instead of being removed, which is why
    // cardsLeft is 1 here and not the pile's size.
    EXPECT_EQ(pileNames(t), QStringList({"DRAWN", "Lumenmote Sprite", "DRAWN"}));
    EXPECT_EQ(t.cardsLeft(), 1);
    EXPECT_EQ(f.ctx.duel.DrawCount(), 2);
    // Both draws are recorded, hidden or not, each as the name in parentheses followed by CRLF.
    EXPECT_EQ(f.ctx.duel.DrawHistory(), QStringLiteral("(Pale Moth)\r\n(Mirrorfin Carp)\r\n"));
    EXPECT_EQ(gameLines(f),
              QStringList({"Ann drew a card (2 in Deck, 1 cards in hand)",
                           "Ann drew a " + ref("Mirrorfin Carp") + " (2 cards in hand)"}));
    // The log renders the reference as the plain card name behind the <Game> tag.
    EXPECT_EQ(f.logLines().last(),
              QStringLiteral("<Game> Ann drew a Mirrorfin Carp (2 cards in hand)"));
    EXPECT_TRUE(f.tableMessages().isEmpty());
    EXPECT_FALSE(f.ctx.duel.PlayedAlone()); // connected
    EXPECT_TRUE(f.program.prompt.shown.empty());
}

TEST(DrawCard, RefusesWithoutADeckAndWhenThePileRunsOut)
{
    {
        TableFixture f;
        // Disconnected and with no pile loaded, so the draw has nothing to take.
        f.sent.connected = false;
        drawCommand(f.play, true);
        EXPECT_EQ(f.program.prompt.messages(),
                  QStringList({"Please goto file then to deck and make or load a deck"}));
        EXPECT_EQ(f.ctx.duel.DrawCount(), 0);
        EXPECT_EQ(f.ctx.table.HandCards().upperBound(), 0);
        EXPECT_TRUE(gameLines(f).isEmpty());
        EXPECT_TRUE(f.ctx.duel.PlayedAlone()); // drawing alone marks it, loaded or not
    }
    // The refusal is the same prompt either way; only the game line's wording follows the
    // connection.
    const struct {
        bool connected;
        const char *line;
    } cases[] = {{true, "Ann is out of cards"}, {false, "Ann has no more cards in their deck"}};
    for (const auto &c : cases) {
        TableFixture f;
        f.sent.connected = c.connected;
        f.loadPile({"Pale Moth", "Mirrorfin Carp"});
        drawCommand(f.play, false);
        drawCommand(f.play, false);
        // Clears the two successful draws so that only the third attempt's output is checked.
        f.clearRecords();
        drawCommand(f.play, true);
        EXPECT_EQ(f.program.prompt.messages(),
                  QStringList({"You have no more cards in your deck"}));
        EXPECT_EQ(gameLines(f), QStringList({c.line}));
        EXPECT_EQ(f.ctx.duel.DrawCount(), 2); // the attempt on the spent pile took nothing
        EXPECT_EQ(f.ctx.table.handRows().size(), 2);
        EXPECT_EQ(f.ctx.duel.PlayedAlone(), !c.connected);

        // The pile says whether it is spent, whatever the count.
        f.ctx.duel.setDrawCount(std::numeric_limits<qint16>::max());
        f.clearRecords();
        drawCommand(f.play, false);
        EXPECT_EQ(f.ctx.duel.DrawCount(), std::numeric_limits<qint16>::max());
        EXPECT_EQ(gameLines(f), QStringList({c.line}));
    }
}

// A hand card put back on a spent pile must be takeable again by a draw or through the viewer,
// without counting as a new draw.
TEST(DrawCard, ACardPutBackOnASpentPileCanBeTakenAgain)
{
    // Each way of taking the top card of the pile, once the pile was found spent and a hand card
    // was put back on it.
    struct Case {
        const char *what;
        std::function<void(TableFixture &)> take;
    };
    // Sets the view mode, opens the viewer through the request signal, selects row 0 as the top
    // card, then moves it to hand or into play.
    const auto fromViewer = [](const QString &mode, bool intoPlay) {
        return [mode, intoPlay](TableFixture &f) {
            f.ctx.table.setViewMode(ViewMode::fromText(mode));
            emit f.ctx.tableRequests.viewerRequested();
            f.ctx.viewer.selectRow(0);
            intoPlay ? f.ctx.viewer.putIntoPlay() : f.ctx.viewer.putIntoHand();
        };
    };
    const Case cases[] = {
        {"draw", [](TableFixture &f) { DrawCard(f.play, true); }},
        {"deck viewer, hand", fromViewer("deck", false)},
        {"top viewer, hand", fromViewer("ViewTop 1", false)},
        {"deck viewer, play", fromViewer("deck", true)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TableFixture f;
        f.loadPile({"Pale Moth", "Mirrorfin Carp"});
        drawCommand(f.play, false);
        drawCommand(f.play, false);
        drawCommand(f.play, false); // the pile is spent
        EXPECT_EQ(f.program.prompt.messages(),
                  QStringList({"You have no more cards in your deck"}));
        EXPECT_EQ(f.ctx.duel.DrawCount(), 2); // only the cards taken count
        // Puts hand row 0, Pale Moth, back on top of the pile that was just found spent.
        putHandCardOnTopOfDeck(f.play, 0);
        f.clearRecords();
        f.program.prompt.shown.clear();

        c.take(f);

        EXPECT_TRUE(f.program.prompt.messages().isEmpty());
        // Taking the returned card leaves both entries marked DRAWN again, with nothing left to
        // draw.
        EXPECT_EQ(pileNames(f.ctx.table), QStringList({"DRAWN", "DRAWN"}));
        // Still 2: taking back the returned card does not raise the count.
        EXPECT_EQ(f.ctx.duel.DrawCount(), 2);
        EXPECT_EQ(f.ctx.table.cardsLeft(), 0);
        // In the play case the card shows in table slot 1 instead of the hand, so exactly one copy
        // must exist across the two.
        const bool played = f.ctx.table.ControlExists(1) && f.ctx.table.slot(1).visible;
        EXPECT_EQ(f.ctx.table.handRows().count("Pale Moth") + (played ? 1 : 0), 1);
    }

    // A pile that grew by a card put on it before any draw is spent after all its cards, and says
    // so, however the count ran.
    TableFixture f;
    f.loadPile({"Pale Moth", "Mirrorfin Carp"});
    // Hand cards are numbered from 10, so the returned card is not confused with the pile's own
    // numbers.
    f.giveHand({"Gale Sparrow"}, 10);
    putHandCardOnTopOfDeck(f.play, 0);
    // The three draws take the returned Gale Sparrow first, then the two loaded cards.
    for (int i = 0; i < 3; ++i)
        drawCommand(f.play, false);
    EXPECT_EQ(f.ctx.table.handRows(), QStringList({"Gale Sparrow", "Pale Moth", "Mirrorfin Carp"}));
    EXPECT_TRUE(f.program.prompt.messages().isEmpty());
    f.clearRecords();
    // A fourth draw finds every entry taken and reports the pile spent.
    drawCommand(f.play, false);
    EXPECT_EQ(f.program.prompt.messages(), QStringList({"You have no more cards in your deck"}));
    EXPECT_EQ(gameLines(f), QStringList({"Ann is out of cards"}));
}

TEST(DrawCard, APileEmptiedThroughTheViewerIsReportedSpent)
{
    TableFixture f;
    f.loadPile(threeCards);
    // Every entry is marked DRAWN directly, as a viewer would leave it, while DrawCount stays 0;
    // the refusal shows that being spent is read from the entries, not from the count.
    f.ctx.table.DeckCards().assign(
        {cardNamed("DRAWN", 1), cardNamed("DRAWN", 2), cardNamed("DRAWN", 3)});
    drawCommand(f.play, false);
    EXPECT_EQ(f.program.prompt.messages(), QStringList({"You have no more cards in your deck"}));
    EXPECT_EQ(gameLines(f), QStringList({"Ann is out of cards"}));
    EXPECT_EQ(f.ctx.duel.DrawCount(), 0);
    EXPECT_EQ(f.ctx.table.HandCards().upperBound(), 0);
    EXPECT_TRUE(f.tableMessages().isEmpty());
}

// Only the deck and top-of-pile views show the pile, so only those refresh when a card is drawn.
TEST(DrawCard, RebuildsTheViewerOnlyWhenItShowsThePile)
{
    const struct {
        const char *mode;
        bool refresh;
    } cases[] = {{"", false},      {"deck", true},    {"ViewTop 3", true},
                 {"trash", false}, {"fusion", false}, {"OppTrash", false}};
    TableFixture f;
    for (const auto &c : cases) {
        // The fixture is reused, so the pile is reloaded for each case before drawing from it.
        f.loadPile(threeCards);
        f.ctx.table.setViewMode(ViewMode::fromText(c.mode));
        // A new spy each case counts only that case's refresh requests.
        QSignalSpy refresh(&f.ctx.tableRequests, &TableRequests::viewerRefreshRequested);
        drawCommand(f.play, false);
        EXPECT_EQ(refresh.count(), c.refresh ? 1 : 0) << c.mode;
    }
}

// Sixty cards already in hand plus one drawn card with a 200-character name, which must reach the
// hand and the game line unchanged.
TEST(DrawCard, LongNamesAndLargeHands)
{
    TableFixture f;
    const QString longName(200, u'x');
    for (int i = 1; i <= 60; ++i)
        f.ctx.table.HandCards().append(cardNamed(threeCards[i % 3], i));
    f.loadPile({"Pale Moth"});
    f.ctx.table.DeckCards().modify(1, [&](CardRecord &c) { c.name = longName; });
    drawCommand(f.play, true);
    EXPECT_EQ(f.ctx.table.handRows().size(), 61);
    EXPECT_EQ(f.ctx.table.handRows().last(), longName);
    EXPECT_EQ(gameLines(f), QStringList({"Ann drew a " + ref(longName) + " (61 cards in hand)"}));
}

TEST(ShuffleCommand, LogsAndLeavesAnEmptyPileAlone)
{
    TableFixture f;
    shuffleCommand(f.play); // nothing loaded: 60 empty entries
    EXPECT_EQ(f.ctx.table.cardsLeft(), 0);
    f.loadPile(threeCards);
    shuffleCommand(f.play);
    QStringList pile = pileNames(f.ctx.table);
    // Sorting because the shuffle's order is not fixed; only that the same three cards remain is
    // checked.
    pile.sort();
    EXPECT_EQ(pile, QStringList({"Lumenmote Sprite", "Mirrorfin Carp", "Pale Moth"}));
    // Both shuffles log, the empty one included.
    EXPECT_EQ(gameLines(f), QStringList(2, "Ann shuffled the deck"));
    EXPECT_TRUE(f.tableMessages().isEmpty());
}

TEST(DiscardAtRandom, EachDrawnNumberPicksItsRow)
{
    // Chance gives 1..rows; the last value stands for the first row, so each row has one value.
    const struct {
        int value;
        int row;
        const char *card;
    } cases[] = {{1, 1, "Mirrorfin Carp"}, {2, 2, "Lumenmote Sprite"}, {3, 0, "Pale Moth"}};
    TableFixture f;
    for (const auto &c : cases) {
        f.clearRecords();
        // Each case starts with an empty hand and a one-card graveyard, so the discarded card
        // lands at graveyard entry 2.
        f.ctx.table.HandCards().reset(0);
        f.ctx.table.GraveCards().assign({cardNamed("Old", 40)});
        f.giveHand(threeCards, 5);
        FixedRandom random;
        random.value = c.value;
        TablePlay play = withRandom(f.play, random);
        // Catches which hand row the action asks the UI to select, which is the row picked at
        // random.
        QSignalSpy selected(&f.ctx.tableRequests, &TableRequests::handRowSelectionRequested);

        discardAtRandom(play);

        ASSERT_EQ(selected.count(), 1);
        EXPECT_EQ(selected.first().first().toInt(), c.row);
        QStringList left = threeCards;
        left.removeAt(c.row);
        EXPECT_EQ(f.ctx.table.handRows(), left) << c.value;
        ASSERT_EQ(f.ctx.table.GraveCards().upperBound(), 2);
        EXPECT_EQ(f.ctx.table.GraveCards()[2].name, QString(c.card));
        // giveHand numbered the hand from 5, so the discarded card keeps 5 + row, e.g. row 2 gives
        // 7.
        EXPECT_EQ(f.ctx.table.GraveCards()[2].tableNo, 5 + c.row);
        EXPECT_EQ(gameLines(f),
                  QStringList({"Ann discards " + ref(c.card) + " at random from their hand."}));
        EXPECT_TRUE(f.tableMessages().isEmpty());
    }
}

TEST(DiscardAtRandom, OneCardAlwaysGoesAndAnEmptyHandIsRefused)
{
    TableFixture f;
    f.giveHand({"Gale Sparrow"});
    FixedRandom random;
    // 7 lies outside the range for a one-card hand and is clamped, so the single card is still
    // chosen at row 0.
    random.value = 7;
    TablePlay play = withRandom(f.play, random);
    QSignalSpy selected(&f.ctx.tableRequests, &TableRequests::handRowSelectionRequested);
    discardAtRandom(play);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().first().toInt(), 0);
    EXPECT_TRUE(f.ctx.table.handRows().isEmpty());
    EXPECT_EQ(f.ctx.table.GraveCards()[1].name, QStringLiteral("Gale Sparrow"));

    f.clearRecords();
    // A second call finds the hand empty: it prompts, logs, sends no selection and leaves the
    // graveyard unchanged.
    discardAtRandom(play);
    EXPECT_EQ(f.program.prompt.messages(), QStringList({"You have no card to Randomly Discard"}));
    EXPECT_EQ(gameLines(f), QStringList({"Ann has no cards in their hand to Randomly Discard"}));
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(f.ctx.table.GraveCards().upperBound(), 1);
}

TEST(LookAtZone, SetsTheModeLogsAndAsksForTheViewer)
{
    const struct {
        ZoneToView zone;
        const char *mode;
        const char *line;
    } cases[] = {{ZoneToView::Deck, "deck", "Ann is looking at their deck"},
                 {ZoneToView::Fusion, "fusion", "Ann is looking at their fusion deck"},
                 {ZoneToView::Graveyard, "trash", "Ann is looking at their graveyard"}};
    TableFixture f;
    for (const auto &c : cases) {
        for (bool connected : {true, false}) {
            f.ctx.viewer.close();
            f.clearRecords();
            // PlayedAlone persists across iterations, so it is reset to show that only the
            // disconnected look sets it.
            f.ctx.duel.setPlayedAlone(false);
            f.sent.connected = connected;
            // A different starting mode shows that each zone overwrites the view mode.
            f.ctx.table.setViewMode(ViewMode::fromText(QStringLiteral("OppTrash")));
            QSignalSpy requested(&f.ctx.tableRequests, &TableRequests::viewerRequested);
            lookAtZone(f.play, c.zone);
            EXPECT_EQ(f.ctx.table.viewMode().text(), QString(c.mode));
            EXPECT_EQ(requested.count(), 1);
            EXPECT_EQ(gameLines(f), QStringList({c.line}));
            EXPECT_EQ(f.ctx.duel.PlayedAlone(), !connected) << c.mode;
            EXPECT_TRUE(f.tableMessages().isEmpty());
        }
    }
}

TEST(SearchOppGraveyard, AsksTheOpponentOnlyWhenConnected)
{
    TableFixture f;
    searchOppGraveyard(f.play);
    // The request to the opponent goes out as a table message and is sent before the game line.
    EXPECT_EQ(f.tableMessages(), QStringList({"sg~x"}));
    EXPECT_EQ(gameLines(f), QStringList({"Ann is requesting to look at Opponents Graveyard"}));
    EXPECT_EQ(f.sent.toOpponent().first(), QStringLiteral("sg~x")); // the request, then the line

    f.clearRecords();
    f.sent.connected = false;
    // Disconnected, the action only prompts: nothing is sent and it does not mark the duel as
    // played alone.
    searchOppGraveyard(f.play);
    EXPECT_EQ(f.program.prompt.messages(),
              QStringList({"You must be connected to another player to use this option."}));
    EXPECT_TRUE(f.sent.sent.empty());
    EXPECT_FALSE(f.ctx.duel.PlayedAlone());
}

TEST(ViewTopCards, AsksAndOpensOrRefuses)
{
    // A null QString stands for a cancelled input box, distinct from the empty answer "".
    const QString none;
    const struct {
        QString answer; // null: cancelled
        QString message;
        QString mode; // empty: no viewer
    } cases[] = {
        {none, {}, {}},
        {"", {}, {}},
        {"   ", {}, {}},
        {"0", {}, {}},
        {"-2", {}, {}},
        {"abc", "Numbers Only!", {}},
        {"4", "You can only view 3 Cards MAX", {}},
        {"3", {}, "ViewTop 3"},
        {" 1", {}, "ViewTop 1"}, // the count; the log line keeps the answer as typed
    };
    TableFixture f;
    f.loadPile({"Pale Moth", "Mirrorfin Carp", "Lumenmote Sprite", "Gale Sparrow"});
    // One draw first, since the action refuses a pile that has not been drawn from yet.
    drawCommand(f.play, false);
    for (const auto &c : cases) {
        f.ctx.viewer.close();
        f.clearRecords();
        f.ctx.table.setViewMode({});
        // The queued answer is what the input box returns for this case.
        f.program.prompt.textAnswers.push_back(c.answer);
        QSignalSpy requested(&f.ctx.tableRequests, &TableRequests::viewerRequested);

        viewTopCards(f.play);

        // The input box is always shown first, whatever the answer turns out to be.
        ASSERT_FALSE(f.program.prompt.shown.empty());
        const auto &input = f.program.prompt.shown.front();
        EXPECT_EQ(input.kind, QStringLiteral("input"));
        EXPECT_EQ(input.text, QStringLiteral("How many do you want to see of the top of your "
                                             "deck?\r\nYou can pick between 1 and 3"));
        EXPECT_EQ(input.caption, Notifier::questionCaption());
        EXPECT_EQ(f.program.prompt.messages(),
                  c.message.isEmpty() ? QStringList() : QStringList({c.message}))
            << c.answer.toStdString();
        // A refused or blank answer opens no viewer, logs nothing and leaves the view mode empty.
        if (c.mode.isEmpty()) {
            EXPECT_EQ(requested.count(), 0) << c.answer.toStdString();
            EXPECT_TRUE(gameLines(f).isEmpty()) << c.answer.toStdString();
            EXPECT_TRUE(f.ctx.table.viewMode().isNone());
        } else {
            EXPECT_EQ(f.ctx.table.viewMode().text(), c.mode);
            EXPECT_EQ(requested.count(), 1);
            EXPECT_EQ(gameLines(f), QStringList({"Ann is viewing " + c.answer +
                                                 " cards off the top of their Deck"}));
        }
        EXPECT_TRUE(f.tableMessages().isEmpty());
    }
}

// With the viewer already open on some zone, a new top view replaces its contents in place and
// keeps the window's shuffle tick.
TEST(ViewTopCards, AnOpenViewerShowsTheTopWithoutClosingFirst)
{
    const QStringList eight{"Pale Moth",        "Mirrorfin Carp",     "Lumenmote Sprite",
                            "Gale Sparrow",     "Barrowtender Ghoul", "Brassback Beetle",
                            "Kilnfire Acolyte", "Errant Cartographer"};
    const struct {
        const char *shown;
        bool ticked; // "Shuffle when done", where the zone shows it
    } cases[] = {{"deck", true}, {"ViewTop 1", true}, {"ViewTop 1", false}, {"trash", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        TableFixture f;
        f.loadPile(eight);
        f.ctx.table.setViewMode(ViewMode::fromText(QString::fromLatin1(c.shown)));
        // Opens the viewer on the starting zone before the command runs, as a user would have.
        emit f.ctx.tableRequests.viewerRequested();
        // Sets the Shuffle when done tick on the open window before asking for the top view.
        f.ctx.viewer.setShuffleWhenDone(c.ticked);
        f.clearRecords();
        const QStringList pile = pileNames(f.ctx.table);

        f.program.prompt.textAnswers.push_back(QStringLiteral("2"));
        viewTopCards(f.play);

        EXPECT_EQ(gameLines(f), QStringList({"Ann is viewing 2 cards off the top of their Deck"}));
        EXPECT_EQ(pileNames(f.ctx.table), pile); // not shuffled
        EXPECT_TRUE(f.ctx.viewer.isOpen());
        EXPECT_EQ(f.ctx.viewer.mode().text(), QStringLiteral("ViewTop 2"));
        EXPECT_EQ(f.ctx.viewer.rows(), QStringList({"lob Pale Moth", "lob Mirrorfin Carp"}));
        EXPECT_TRUE(f.ctx.viewer.controls().reorderShown);
        // The window stays as it was: a tick stays, and counts when the top view closes.
        EXPECT_EQ(f.ctx.viewer.shuffleWhenDone(), c.ticked);
        f.ctx.viewer.close();
        QStringList closing{"Ann stopped looking at the Deck"};
        if (c.ticked)
            closing.append("Ann shuffled their deck");
        // mid(1) skips the viewing line; closing logs the stop and, only with the tick, a shuffle.
        EXPECT_EQ(gameLines(f).mid(1), closing);
    }
}

TEST(ViewTopCards, NeedsACountedPile)
{
    TableFixture f;
    f.loadPile(threeCards); // loaded but not drawn from: nothing counted yet
    viewTopCards(f.play);
    EXPECT_EQ(f.program.prompt.messages(),
              QStringList({"Either you need to draw your first card OR you are out of cards"}));
    EXPECT_EQ(f.program.prompt.shown.size(), 1u); // no input box
    EXPECT_TRUE(f.sent.sent.empty());
}

TEST(ShowHand, ThreeReferencesALine)
{
    TableFixture f;
    showHand(f.play);
    // An empty hand gets its own line instead of an empty list.
    EXPECT_EQ(gameLines(f), QStringList({"Ann has no cards in their hand"}));

    f.clearRecords();
    f.giveHand({"Pale Moth", "Mirrorfin Carp", "Lumenmote Sprite", "Gale Sparrow",
                "Barrowtender Ghoul", "Brassback Beetle", "Kilnfire Acolyte"});
    showHand(f.play);
    // Seven cards give a header line, then groups of three references joined by ", ": 3, 3 and 1.
    EXPECT_EQ(gameLines(f), QStringList({"Ann has the following cards in their hand:",
                                         ref("Pale Moth") + ", " + ref("Mirrorfin Carp") + ", " +
                                             ref("Lumenmote Sprite"),
                                         ref("Gale Sparrow") + ", " + ref("Barrowtender Ghoul") +
                                             ", " + ref("Brassback Beetle"),
                                         ref("Kilnfire Acolyte")}));
    EXPECT_TRUE(f.tableMessages().isEmpty());
}

TEST(ShowHand, FullLinesLeaveNoEmptyTail)
{
    // 3 and 60 cards end on a full line; 1 and 4 leave a short one.
    const struct {
        int cards;
        int lines;
    } cases[] = {{1, 1}, {3, 1}, {4, 2}, {60, 20}};
    TableFixture f;
    for (const auto &c : cases) {
        f.clearRecords();
        f.ctx.table.HandCards().reset(0);
        for (int i = 1; i <= c.cards; ++i)
            f.ctx.table.HandCards().append(cardNamed(threeCards[i % 3], i));
        showHand(f.play);
        // mid(1) drops the header line so only the reference lines are counted.
        const QStringList lines = gameLines(f).mid(1);
        EXPECT_EQ(lines.size(), c.lines) << c.cards;
        int refs = 0;
        for (const QString &line : lines) {
            EXPECT_LE(line.count(QStringLiteral("{card=")), 3);
            EXPECT_FALSE(line.endsWith(QStringLiteral(", ")));
            refs += int(line.count(QStringLiteral("{card=")));
        }
        // Every hand card appears exactly once across the lines, e.g. 60 cards in 20 lines of 3.
        EXPECT_EQ(refs, c.cards);
    }
}

// With the hand or the graveyard at Zone::MaxUpperBound, a draw or discard must not move a card
// and lose it.
TEST(HandZones, FullZonesLoseNoCard)
{
    TableFixture f;
    f.loadPile(threeCards);
    QVector<CardRecord> full;
    for (int i = 1; i <= Zone::MaxUpperBound; ++i)
        full.append(cardNamed(threeCards[i % 3], i));
    f.ctx.table.HandCards().assign(full);
    // The hand is full, so the draw takes nothing: the pile keeps all three names and the count
    // stays 0.
    drawCommand(f.play, true);
    EXPECT_EQ(f.ctx.table.HandCards().upperBound(), Zone::MaxUpperBound);
    EXPECT_EQ(pileNames(f.ctx.table), threeCards);
    EXPECT_EQ(f.ctx.duel.DrawCount(), 0);

    f.ctx.table.GraveCards().assign(full);
    // Uses the fixture's own random source; with both zones full, both stay at the limit, so no
    // card is dropped.
    discardAtRandom(f.play);
    EXPECT_EQ(f.ctx.table.HandCards().upperBound(), Zone::MaxUpperBound);
    EXPECT_EQ(f.ctx.table.GraveCards().upperBound(), Zone::MaxUpperBound);
}
