/*
 * Checks the commands that move a card out of play or out of the hand: to the graveyard, back to
 * the hand, out of the game, or onto the top of the pile. Each test builds a TableFixture, plays
 * or deals cards, runs one action function and then checks four things: the messages sent to the
 * opponent in order, the log lines, the zones and the table grid. Several tests loop over a table
 * of cases with a fresh fixture each time, so no case sees another's state. The last test fills
 * the destination zone first and checks that a refused move leaves everything as it was.
 */
#include "base/duel_state.h"
#include "net/session.h"
#include "support/test_support.h"
#include "table/card_viewer.h"
#include "table/hand_actions.h"
#include "table/move_actions.h"
#include "table/play_actions.h"
#include "table/table_requests.h"
#include "table/table_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace tavlora;
using tavlora::test::pileNames;
using tavlora::test::TableFixture;

namespace {

// The map a player sends with exactly these of its numbers on the table.
QString mapWith(std::initializer_list<int> inUse, int first = 1)
{
    // One character per table number, from first up to first + 58. With the default first of 1,
    // mapWith({2}) sets only the second character to '1'.
    QString map(59, u'0');
    for (int n : inUse)
        map[n - first] = u'1';
    return QStringLiteral("dg~") + map;
}

// Plays these hand cards face up (or face down) from the hand, numbered from 1, and forgets what
// that sent and logged.
void playCards(TableFixture &f, const QStringList &names, bool faceDown = false)
{
    f.giveHand(names, 1);
    // Each call plays hand row 0, so the cards land in list order and the first name becomes table
    // card 1.
    for (qsizetype i = 0; i < names.size(); ++i)
        playFromHand(f.play, 0, faceDown ? PlayMode::FaceDown : PlayMode::FaceUp);
    // Drops the play messages and log lines so each test's assertions see only the action under
    // test.
    f.clearRecords();
}

QStringList graveNames(const TableState &table)
{
    QStringList names;
    // Keeps the graveyard's own order, so a later entry means a later arrival.
    for (const CardRecord &card : table.GraveCards().cards())
        names.append(card.name);
    return names;
}

} // namespace

TEST(TableCardToGraveyard, LeavesTheTableAndIsAnnounced)
{
    TableFixture f;
    playCards(f, {"Pale Moth", "Gale Sparrow"});
    // With the graveyard view open, moving a card there must ask the viewer to refresh; the spy
    // counts that request.
    f.ctx.table.setViewMode(ViewMode::fromText(QStringLiteral("trash")));
    QSignalSpy refresh(&f.ctx.tableRequests, &TableRequests::viewerRefreshRequested);
    f.ctx.duel.setActiveCard(1);
    putTableCardInGraveyard(f.play);

    const QStringList sent = f.sent.toOpponent();
    // The order is fixed: the removal of card 1, then the chat line, then a map in which only card
    // 2 is still in use.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0], QStringLiteral("rc~1"));
    EXPECT_TRUE(sent[1].startsWith("ch~<Game> Ann put "));
    EXPECT_EQ(sent[2], mapWith({2}));
    EXPECT_EQ(f.logLines(), QStringList({"<Game> Ann put Pale Moth into the graveyard"}));

    const TableState &table = f.ctx.table;
    EXPECT_EQ(graveNames(table), QStringList({"Pale Moth"}));
    // The graveyard entry keeps the table number the card had.
    EXPECT_EQ(table.GraveCards()[1].tableNo, 1);
    EXPECT_FALSE(table.ControlExists(1));
    EXPECT_TRUE(table.TableCards()[1].name.isEmpty());
    // Grid cell (2,1) held card 1 and is now free (-1). Card 2 keeps its cell (2,2).
    EXPECT_EQ(table.ZoneGrid(2, 1), -1);
    EXPECT_EQ(table.ZoneGrid(2, 2), 2);
    EXPECT_EQ(refresh.count(), 1);

    // The card is gone: the same command again does nothing.
    f.clearRecords();
    // Active card 1 no longer exists, so nothing is sent and the graveyard still holds one card.
    putTableCardInGraveyard(f.play);
    EXPECT_TRUE(f.sent.sent.empty());
    EXPECT_EQ(table.GraveCards().upperBound(), 1);
}

TEST(TableCardToHand, LogLineByFaceAndOrigin)
{
    struct Case {
        bool faceDown;
        bool fromFusion;
        QString logLine;
    };
    // Each case changes one thing from the plain face-up card. Its log line is the only part that
    // differs from case to case.
    const Case cases[] = {
        {false, false, "<Game> Ann returned Pale Moth to their hand."},
        {true, false, "<Game> Ann returned a Face Down card to  to their hand."},
        {false, true, "<Game> Ann returned Pale Moth to thier fusion deck."},
    };
    for (const Case &c : cases) {
        TableFixture f;
        playCards(f, {"Pale Moth"}, c.faceDown);
        // Sets counters to 2 so the test can check that a card going back to the hand keeps them.
        f.ctx.table.TableCards().modify(1, [&](CardRecord &card) {
            card.fromFusion = c.fromFusion;
            card.counters = 2;
        });
        f.ctx.table.FusionCards().assign({f.card("Tempest Roc", 40), f.card("", 41)});
        // Marks fusion entry 2 as used. A fusion card returned from the table must fill that entry
        // and not add a new one.
        f.ctx.table.FusionCards().modify(2, [](CardRecord &card) { card.name = "DRAWN"; });
        returnTableCardToHand(f.play);

        EXPECT_EQ(f.logLines(), QStringList({c.logLine}));
        const QStringList sent = f.sent.toOpponent();
        ASSERT_EQ(sent.size(), 3);
        EXPECT_TRUE(sent[0].startsWith("ch~"));
        // The chat line comes first here, before the removal and an empty map, which is the
        // reverse of the graveyard command's order.
        EXPECT_EQ(sent.mid(1), QStringList({"rc~1", mapWith({})}));
        if (c.faceDown) {
            // A face-down card's name must not appear in any message sent to the opponent.
            for (const QString &body : sent)
                EXPECT_FALSE(body.contains("Pale Moth"));
        }
        const TableState &table = f.ctx.table;
        EXPECT_FALSE(table.ControlExists(1));
        EXPECT_EQ(table.ZoneGrid(2, 1), -1);
        if (c.fromFusion) {
            // A fusion card goes to the fusion deck, so the hand stays empty.
            EXPECT_EQ(table.HandCards().upperBound(), 0);
            EXPECT_EQ(table.FusionCards()[2].name, QStringLiteral("Pale Moth"));
        } else {
            EXPECT_EQ(table.handRows(), QStringList({"Pale Moth"}));
            EXPECT_EQ(table.HandCards()[1].counters, 2);
            EXPECT_EQ(table.HandCards()[1].tableNo, 1);
        }
    }
}

TEST(TableCardToGraveyard, FusionCardsGoBackToTheFusionDeckAndAreNeverLost)
{
    TableFixture f;
    playCards(f, {"Tempest Roc", "Kaelith, Ember Sovereign"});
    // Playing this card is enough to mark it as fusion, so no test setup sets the flag by hand.
    EXPECT_TRUE(f.ctx.table.TableCards()[1].fromFusion);
    Zone &fusion = f.ctx.table.FusionCards();
    // Entries 2 and 3 are empty records marked as used. The first used entry, 2, receives the
    // returned card.
    fusion.assign({f.card("Mossgate Guardian", 50), CardRecord{}, CardRecord{}});
    fusion.modify(2, [](CardRecord &card) { card.name = "DRAWN"; });
    fusion.modify(3, [](CardRecord &card) { card.name = "DRAWN"; });

    f.ctx.duel.setActiveCard(1);
    putTableCardInGraveyard(f.play);
    EXPECT_EQ(fusion[2].name, QStringLiteral("Tempest Roc"));
    // Only one used entry is filled. Entry 3 stays used for the next card.
    EXPECT_EQ(fusion[3].name, QStringLiteral("DRAWN"));

    fusion.modify(3, [](CardRecord &card) { card.name = "Twilight Lancer"; });
    f.ctx.duel.setActiveCard(2); // no used entry left: the deck grows
    putTableCardInGraveyard(f.play);
    // With no used entry left, the deck grows from 3 to 4 entries and the card is appended.
    EXPECT_EQ(fusion.upperBound(), 4);
    EXPECT_EQ(fusion[4].name, QStringLiteral("Kaelith, Ember Sovereign"));
    // A fusion card never reaches the graveyard, even though the command puts it there.
    EXPECT_EQ(f.ctx.table.GraveCards().upperBound(), 0);
}

TEST(TableCardOutOfGame, AsksAndNoChangesNothing)
{
    // Runs once declining and once accepting, each with a fresh fixture.
    for (bool yes : {false, true}) {
        TableFixture f;
        playCards(f, {"Pale Moth"});
        f.program.prompt.yesNoAnswers = {yes};
        removeTableCardFromGame(f.play);

        ASSERT_EQ(f.program.prompt.shown.size(), 1u);
        EXPECT_EQ(f.program.prompt.shown[0].text,
                  QStringLiteral("Are you sure you want to remove Pale Moth from play?\r\nYou wont "
                                 "be able to use it until you reset the game."));
        const TableState &table = f.ctx.table;
        // Declining leaves the card visible and still in grid cell (2,1).
        if (!yes) {
            EXPECT_TRUE(f.sent.sent.empty());
            EXPECT_TRUE(table.slot(1).visible);
            EXPECT_EQ(table.ZoneGrid(2, 1), 1);
            continue;
        }
        const QStringList sent = f.sent.toOpponent();
        ASSERT_EQ(sent.size(), 3);
        EXPECT_EQ(sent[0], QStringLiteral("rc~1"));
        EXPECT_TRUE(sent[1].startsWith("ch~"));
        EXPECT_EQ(sent[2], mapWith({}));
        EXPECT_EQ(f.logLines(), QStringList({"<Game> Ann has removed Pale Moth from the game"}));
        EXPECT_FALSE(table.ControlExists(1));
        // An accepted removal puts the card in neither the graveyard nor the hand.
        EXPECT_EQ(table.GraveCards().upperBound() + table.HandCards().upperBound(), 0);
    }
}

TEST(TableCommands, OnlyOnAnOwnCardStillOnTheTable)
{
    // Each command is run against every invalid active card below.
    const std::function<void(TablePlay &)> commands[] = {
        putTableCardInGraveyard, returnTableCardToHand, removeTableCardFromGame};
    struct Case {
        const char *what;
        int activeCard;
    };
    // 65 is the opponent's card, 2 lies in the graveyard already, 5 was never on the table.
    const Case cases[] = {{"none", 0}, {"empty table", -1}, {"opponent's", 65},
                          {"gone", 2}, {"never", 5},        {"beyond", 121}};
    TableFixture f;
    // Card 65 is put on the table as the opponent's, so the "opponent's" case has a real card to
    // refuse.
    PutCardOnTable(f.play, f.card("Pale Moth", 65), Origin::Opponent);
    playCards(f, {"Pale Moth", "Gale Sparrow"});
    // Playing makes the last played card active, so this call sends card 2 to the graveyard.
    putTableCardInGraveyard(f.play); // card 2, the last played
    // Clears the setup's traffic so any message from a refused command would show up.
    f.clearRecords();
    for (const auto &command : commands) {
        for (const Case &c : cases) {
            // The cast passes values outside the table's range, such as -1 and 121, as they stand.
            f.ctx.duel.setActiveCard(qint16(c.activeCard));
            command(f.play);
            EXPECT_TRUE(f.sent.sent.empty()) << c.what;
            EXPECT_TRUE(f.program.prompt.shown.empty()) << c.what;
            // Both surviving table cards stay visible, and the graveyard and hand counts stay as
            // they were after setup.
            EXPECT_TRUE(f.ctx.table.slot(65).visible) << c.what;
            EXPECT_TRUE(f.ctx.table.slot(1).visible) << c.what;
            EXPECT_EQ(f.ctx.table.GraveCards().upperBound(), 1) << c.what;
            EXPECT_EQ(f.ctx.table.HandCards().upperBound(), 0) << c.what;
        }
    }
}

TEST(TableCommands, ALeavingCardFreesOnlyItsOwnZone)
{
    TableFixture f;
    playCards(f,
              {"Pale Moth", "Gale Sparrow", "Vellmoor Lancer", "Duskwing Imp", "Cinderpaw Hound"});
    // The first card goes back to the hand and a sixth takes its zone; played again, the first
    // finds the row full and keeps column 1, the sixth card's zone.
    f.ctx.duel.setActiveCard(1);
    // Returning card 1 frees cell (2,1), and the next card played takes that cell.
    returnTableCardToHand(f.play);
    // Gives the new card table number 6. After the return, Pale Moth is hand row 0 and the new
    // card is row 1.
    f.giveHand({"Kilnborn Whelp"}, 6);
    playFromHand(f.play, 1, PlayMode::FaceUp);
    EXPECT_EQ(f.ctx.table.ZoneGrid(2, 1), 6);
    // Pale Moth comes back as table card 1, but its row is now full, so it keeps column 1, which
    // cell (2,1) now gives to card 6.
    playFromHand(f.play, 0, PlayMode::FaceUp);
    EXPECT_EQ(f.ctx.table.TableCards()[1].column, 1);
    EXPECT_EQ(f.ctx.duel.ActiveCard(), 1);
    putTableCardInGraveyard(f.play);
    // The grid cell still names card 6, so a leaving card clears a cell only when that cell holds
    // its own number.
    EXPECT_EQ(f.ctx.table.ZoneGrid(2, 1), 6);
}

TEST(SendTableMap, CoversThePlayersOwnNumbers)
{
    TableFixture f;
    // As client, the player's own numbers run from 61 to 119.
    f.ctx.session.setMode(ConnectionMode::Client);
    for (int n : {61, 70, 119, 5, 120}) {
        // Cards 5 and 120 fall outside 61 to 119, so they go in as the opponent's and must not
        // show in the map.
        PutCardOnTable(f.play, f.card("Pale Moth", n),
                       n < 61 || n > 119 ? Origin::Opponent : Origin::Own);
    }
    f.clearRecords();
    SendTableMap(f.play);
    // With first set to 61, the 59 characters cover exactly 61 to 119.
    EXPECT_EQ(f.tableMessages(), QStringList({mapWith({61, 70, 119}, 61)}));
}

TEST(HandCardToGraveyard, MovesTheRowAndRefreshesAnOpenGraveyardView)
{
    struct Case {
        QString viewMode;
        int refreshes;
    };
    // Only the "trash" and "fusion" views ask for a refresh. The deck view and no view do not.
    const Case cases[] = {{"trash", 1}, {"fusion", 1}, {"deck", 0}, {"", 0}};
    for (const Case &c : cases) {
        TableFixture f;
        f.giveHand({"Pale Moth", "Unity Loom", "Gale Sparrow"});
        f.ctx.table.setViewMode(ViewMode::fromText(c.viewMode));
        QSignalSpy refresh(&f.ctx.tableRequests, &TableRequests::viewerRefreshRequested);
        putHandCardInGraveyard(f.play, 1);
        // After row 1 leaves, only rows 0 and 1 remain, so row 2 does not exist and the call does
        // nothing.
        putHandCardInGraveyard(f.play, 2); // no such row any more
        EXPECT_EQ(f.logLines(),
                  QStringList({"<Game> Ann put Unity Loom from their hand into the graveyard"}));
        // Moving a card from the hand to the graveyard logs a line but sends no table message.
        EXPECT_EQ(f.tableMessages(), QStringList());
        EXPECT_EQ(graveNames(f.ctx.table), QStringList({"Unity Loom"}));
        EXPECT_EQ(f.ctx.table.handRows(), QStringList({"Pale Moth", "Gale Sparrow"}));
        EXPECT_EQ(refresh.count(), c.refreshes) << c.viewMode.toStdString();
    }
}

TEST(HandCardToTopOfDeck, BecomesTheNextCardAndNoCardIsLost)
{
    struct Case {
        QStringList pile; // before, "DRAWN" for used entries
        QStringList after;
    };
    // The card goes on top, and the first used entry is dropped so the pile does not grow:
    // {"A","DRAWN","B"} becomes {"Unity Loom","A","B"}.
    const Case cases[] = {
        {{"A", "DRAWN", "B"}, {"Unity Loom", "A", "B"}},
        {{"DRAWN", "DRAWN"}, {"Unity Loom", "DRAWN"}},
        // No used entry: the pile grows instead of dropping its last card.
        {{"A", "B", "C"}, {"Unity Loom", "A", "B", "C"}},
        {{}, {"Unity Loom"}},
    };
    for (const Case &c : cases) {
        TableFixture f;
        QVector<CardRecord> pile;
        for (const QString &name : c.pile)
            pile.append(test::cardNamed(name, int(pile.size()) + 1));
        f.ctx.table.DeckCards().assign(pile);
        // Draw count starts at 3. Putting a card back on top must bring it down to 2.
        f.ctx.duel.setDrawCount(3);
        // The hand cards get table numbers 20 and 21, so the moved card keeps 21 on the pile.
        f.giveHand({"Pale Moth", "Unity Loom"}, 20);
        // A view of the top three cards is open, so the pile change must ask the viewer to
        // refresh.
        f.ctx.table.setViewMode(ViewMode::fromText(QStringLiteral("ViewTop 3")));
        QSignalSpy refresh(&f.ctx.tableRequests, &TableRequests::viewerRefreshRequested);

        putHandCardOnTopOfDeck(f.play, 1);
        EXPECT_EQ(pileNames(f.ctx.table), c.after) << c.pile.join(',').toStdString();
        EXPECT_EQ(f.ctx.table.DeckCards()[1].tableNo, 21);
        EXPECT_EQ(f.ctx.duel.DrawCount(), 2);
        EXPECT_EQ(f.ctx.table.handRows(), QStringList({"Pale Moth"}));
        EXPECT_EQ(
            f.logLines(),
            QStringList({"<Game> Ann put Unity Loom from their hand to the top of the deck"}));
        EXPECT_EQ(refresh.count(), 1);
    }
}

TEST(HandCardOutOfGame, AsksAndNoChangesNothing)
{
    for (bool yes : {false, true}) {
        TableFixture f;
        f.giveHand({"Pale Moth", "Unity Loom"});
        f.program.prompt.yesNoAnswers = {yes};
        removeHandCardFromGame(f.play, 0);
        // A row of -1 means nothing is selected. No question is shown, so only one prompt is
        // recorded in total.
        removeHandCardFromGame(f.play, -1); // nothing selected: not even a question
        ASSERT_EQ(f.program.prompt.shown.size(), 1u);
        EXPECT_TRUE(f.program.prompt.shown[0].text.startsWith(
            "Are you sure you want to remove Pale Moth from play?"));
        EXPECT_EQ(f.ctx.table.handRows(),
                  yes ? QStringList({"Unity Loom"}) : QStringList({"Pale Moth", "Unity Loom"}));
        EXPECT_EQ(f.logLines(),
                  yes ? QStringList({"<Game> Ann has removed Pale Moth from the game"})
                      : QStringList());
        // A card removed from the game never reaches the graveyard.
        EXPECT_EQ(f.ctx.table.GraveCards().upperBound(), 0);
    }
}

TEST(FullZones, AMoveThatCannotBeMadeIsRefusedBeforeAnythingChanges)
{
    using Action = std::function<void(TableFixture &)>;
    using ZoneOf = Zone &(*)(TableState &);
    struct Case {
        const char *what;
        Action setUp;
        // Each case names a zone getter. After setUp, that zone is filled to its limit.
        ZoneOf full; // the zone the card would go to, filled after setUp
        Action move;
    };
    const ZoneOf pile = [](TableState &t) -> Zone & { return t.DeckCards(); };
    const ZoneOf hand = [](TableState &t) -> Zone & { return t.HandCards(); };
    const ZoneOf graveyard = [](TableState &t) -> Zone & { return t.GraveCards(); };
    const ZoneOf fusionDeck = [](TableState &t) -> Zone & { return t.FusionCards(); };
    // The named card is played and made active, ready for a table command.
    const auto onTable = [](const QString &name) {
        return [name](TableFixture &f) {
            playCards(f, {name});
            f.ctx.duel.setActiveCard(1);
        };
    };
    const Action inHand = [](TableFixture &f) { f.giveHand({"Pale Moth", "Gale Sparrow"}); };
    // The viewer is opened through the request signal with row 0 selected. The mode decides
    // whether it shows the pile or the graveyard.
    const auto inViewer = [](const QString &mode) {
        return [mode](TableFixture &f) {
            f.loadPile({"Pale Moth"});
            f.ctx.table.GraveCards().assign({f.card("Gale Sparrow", 30)});
            f.ctx.table.setViewMode(ViewMode::fromText(mode));
            emit f.ctx.tableRequests.viewerRequested();
            f.ctx.viewer.selectRow(0);
        };
    };
    const Action toGraveyard = [](TableFixture &f) { putTableCardInGraveyard(f.play); };
    const Action toHand = [](TableFixture &f) { returnTableCardToHand(f.play); };
    const Action viewerToHand = [](TableFixture &f) { f.ctx.viewer.putIntoHand(); };
    // Each move would need room in the zone filled for its case. A fusion card's target is the
    // fusion deck, not the graveyard or hand.
    const Case cases[] = {
        {"table card into the graveyard", onTable("Pale Moth"), graveyard, toGraveyard},
        {"table card into the hand", onTable("Pale Moth"), hand, toHand},
        // A fusion card goes back to the fusion deck instead.
        {"fusion card put in the graveyard", onTable("Tempest Roc"), fusionDeck, toGraveyard},
        {"fusion card returned to the hand", onTable("Tempest Roc"), fusionDeck, toHand},
        {"hand card into the graveyard", inHand, graveyard,
         [](TableFixture &f) { putHandCardInGraveyard(f.play, 0); }},
        {"random discard into the graveyard", inHand, graveyard,
         [](TableFixture &f) { discardAtRandom(f.play); }},
        {"hand card onto a pile that cannot grow", inHand, pile,
         [](TableFixture &f) { putHandCardOnTopOfDeck(f.play, 0); }},
        {"draw into the hand", [](TableFixture &f) { f.loadPile({"Pale Moth"}); }, hand,
         [](TableFixture &f) { DrawCard(f.play, true); }},
        {"viewer: deck card into the hand", inViewer("deck"), hand, viewerToHand},
        {"viewer: graveyard card into the hand", inViewer("trash"), hand, viewerToHand},
    };
    QVector<CardRecord> fillers;
    // Exactly MaxUpperBound fillers fill a zone to its limit, so one more card cannot fit.
    for (int i = 1; i <= Zone::MaxUpperBound; ++i)
        fillers.append(test::cardNamed(QStringLiteral("Filler"), 0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TableFixture f;
        c.setUp(f);
        TableState &table = f.ctx.table;
        // The zone is filled after setUp, so setUp itself is never refused.
        c.full(table).assign(fillers);
        f.clearRecords();
        // Takes a snapshot of all four zones so any partial change, even in a zone the case does
        // not target, makes the comparison fail.
        const auto zones = [&table] {
            return QList<QVector<CardRecord>>{table.DeckCards().cards(), table.HandCards().cards(),
                                              table.GraveCards().cards(),
                                              table.FusionCards().cards()};
        };
        const auto before = zones();
        // Records whether table card 1 was shown, so a refused table move must leave it as it was.
        const bool shown = table.ControlExists(1) && table.slot(1).visible;
        const qint16 drawCount = f.ctx.duel.DrawCount();

        c.move(f);

        // The refusal is reported to the player only, through this one message.
        EXPECT_EQ(f.program.prompt.messages(), QStringList({"That zone is full."}));
        EXPECT_TRUE(f.sent.sent.empty()); // neither a table message nor a log line
        EXPECT_TRUE(f.logLines().isEmpty());
        EXPECT_TRUE(zones() == before);
        EXPECT_EQ(table.ControlExists(1) && table.slot(1).visible, shown);
        // A refused draw must not change the draw count either.
        EXPECT_EQ(f.ctx.duel.DrawCount(), drawCount);
    }
}
