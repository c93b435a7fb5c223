/*
 * Checks the per-seat counts of deck, hand, graveyard and fusion deck, and the graveyard's top
 * card, that PileCounts exposes. Counts for this side come from the table's zones after each move,
 * and counts for the opponent come from game lines heard from the opponent and from a graveyard
 * message. The tests also check that lines from anyone else are ignored and that a new opponent or
 * leaving the duel clears what was known. The last test connects two duellists and a watcher and
 * waits until all three show the same counts for both seats.
 */
#include "base/duel_state.h"
#include "chat/duel_log.h"
#include "net/dispatcher.h"
#include "net/protocol.h"
#include "support/test_support.h"
#include "table/card_viewer.h"
#include "table/hand_actions.h"
#include "table/move_actions.h"
#include "table/pile_counts.h"
#include "table/play_actions.h"
#include "table/table_state.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace tavlora;
using tavlora::test::Duellist;
using tavlora::test::TableFixture;

namespace {

// What a seat's stacks show: the four counts (-1 for "?") and the graveyard's top card.
struct Shown {
    int deck;
    int hand;
    int graveyard;
    int fusion;
    QString top;
    // Defaulted equality lets EXPECT_EQ compare whole snapshots.
    bool operator==(const Shown &) const = default;
};

// Lets gtest print a Shown readably when a comparison fails.
void PrintTo(const Shown &s, std::ostream *os)
{
    *os << "{deck " << s.deck << ", hand " << s.hand << ", graveyard " << s.graveyard << ", fusion "
        << s.fusion << ", top \"" << s.top.toStdString() << "\"}";
}

Shown shown(const SeatPiles &piles)
{
    // An unknown count becomes -1, and a missing top card becomes an empty name, so an unknown
    // seat reads {-1, -1, -1, -1, ""}.
    return {piles.deck.value_or(-1), piles.hand.value_or(-1), piles.graveyard.value_or(-1),
            piles.fusion.value_or(-1), piles.graveTop ? piles.graveTop->name : QString()};
}

QString ref(const QString &name, const QString &set = QStringLiteral("lob"))
{
    // Builds the card reference a game line carries. Its set defaults to "lob".
    return QStringLiteral("{card='%1' set='%2'}").arg(name, set);
}

// A line arriving from the opponent's program, as its chat message brings it.
void hear(AppContext &ctx, const QString &speaker, const QString &text,
          DuelLog::ChatFrom from = DuelLog::ChatFrom::Opponent)
{
    // The opponent's program puts a blank before the text; a watcher's line is taken as it comes.
    const QString escaped = DuelLog::escapeChat(text);
    // The opponent's text is framed with the speaker through chatLine. A watcher's text is passed
    // as a plain Chat with the speaker as is.
    ctx.log.receiveChat(from == DuelLog::ChatFrom::Opponent ? wire::chatLine(speaker, escaped)
                                                            : wire::Chat{speaker, escaped},
                        from);
}

// Ann (the host) with a pile of three, a hand of two, one card in the graveyard and a fusion card.
void setUpPiles(TableFixture &f)
{
    // Gives deck 3, hand 2 (table numbers 10 and 11), graveyard 1 (number 20) and fusion 1 (number
    // 50). These are the counts of the "nothing" case.
    f.loadPile({"Pale Moth", "Mirrorfin Carp", "Lumenmote Sprite"});
    f.giveHand({"Gale Sparrow", "Barrowtender Ghoul"}, 10);
    f.ctx.table.GraveCards().append(f.card("Pale Moth", 20));
    f.ctx.table.FusionCards().assign({f.card("Mossgate Guardian", 50)});
}

void takeFusionIntoPlay(TableFixture &f)
{
    // Opens the fusion deck in the viewer, puts its only card into play, then closes the viewer.
    lookAtZone(f.play, ZoneToView::Fusion);
    f.ctx.viewer.selectRow(0);
    f.ctx.viewer.putIntoPlay(false);
    f.ctx.viewer.close();
}

} // namespace

TEST(PileCounts, OwnMovesCountFromTheZones)
{
    struct Case {
        const char *name;
        std::function<void(TableFixture &)> move;
        Shown after;
    };
    // Each case starts from the setUpPiles counts {3, 2, 1, 1, "Pale Moth"}, and its after value
    // shows what one move changes.
    const Case cases[] = {
        {"nothing", [](TableFixture &) {}, {3, 2, 1, 1, "Pale Moth"}},
        {"draw", [](TableFixture &f) { DrawCard(f.play, false); }, {2, 3, 1, 1, "Pale Moth"}},
        {"play from hand",
         [](TableFixture &f) { playFromHand(f.play, 0, PlayMode::FaceDown); },
         {3, 1, 1, 1, "Pale Moth"}},
        {"hand to graveyard",
         [](TableFixture &f) { putHandCardInGraveyard(f.play, 0); },
         {3, 1, 2, 1, "Gale Sparrow"}},
        {"discard at random", [](TableFixture &f) { discardAtRandom(f.play); }, {3, 1, 2, 1, ""}},
        {"graveyard to hand",
         [](TableFixture &f) {
             // The graveyard's only card goes to the hand, so the graveyard becomes empty and has
             // no top card.
             lookAtZone(f.play, ZoneToView::Graveyard);
             f.ctx.viewer.selectRow(0);
             f.ctx.viewer.putIntoHand();
         },
         {3, 3, 0, 1, ""}},
        {"hand to the top of the pile",
         [](TableFixture &f) { putHandCardOnTopOfDeck(f.play, 1); },
         {4, 1, 1, 1, "Pale Moth"}},
        {"pile into play through the viewer",
         [](TableFixture &f) {
             // Takes pile row 1 into play through the viewer. Only the deck count drops.
             lookAtZone(f.play, ZoneToView::Deck);
             f.ctx.viewer.selectRow(1);
             f.ctx.viewer.putIntoPlay(true);
         },
         {2, 2, 1, 1, "Pale Moth"}},
        {"fusion into play", takeFusionIntoPlay, {3, 2, 1, 0, "Pale Moth"}},
        {"fusion into play and back",
         [](TableFixture &f) {
             takeFusionIntoPlay(f);
             // The fusion card kept table number 50, and sending it to the graveyard returns it to
             // the fusion deck, so fusion goes back to 1.
             f.ctx.duel.setActiveCard(50);
             putTableCardInGraveyard(f.play);
         },
         {3, 2, 1, 1, "Pale Moth"}},
        {"shuffle", [](TableFixture &f) { shuffleCommand(f.play); }, {3, 2, 1, 1, "Pale Moth"}},
        {"reset", [](TableFixture &f) { f.ctx.table.createEmptyZones(); }, {0, 0, 0, 0, ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableFixture f;
        setUpPiles(f);
        c.move(f);
        // Host is this side's seat, since the fixture's player is Ann, the host.
        Shown after = shown(f.ctx.piles.seat(Seat::Host));
        // Which card a random discard takes is chance's; that it tops the graveyard is not.
        if (QString(c.name) == QStringLiteral("discard at random")) {
            // The discarded card lands as graveyard entry 2, after Pale Moth, and becomes the top
            // card.
            EXPECT_EQ(after.top, f.ctx.table.GraveCards()[2].name);
            after.top.clear();
        }
        EXPECT_EQ(after, c.after);
        // The opponent's piles are not known from this side's moves.
        EXPECT_EQ(shown(f.ctx.piles.seat(Seat::Client)), (Shown{-1, -1, -1, -1, ""}));
    }
}

TEST(PileCounts, TheGraveyardsTopCardIsDrawnAsATableCard)
{
    TableFixture f;
    setUpPiles(f);
    // The top picture exists only while the graveyard has a card. The card-back picture does not
    // depend on the zones.
    EXPECT_FALSE(f.ctx.piles.seat(Seat::Host).graveTopPicture.isNull());
    EXPECT_FALSE(f.ctx.piles.backPicture().isNull());
    f.ctx.table.GraveCards().reset(0);
    EXPECT_TRUE(f.ctx.piles.seat(Seat::Host).graveTopPicture.isNull());
}

TEST(PileCounts, TheOpponentsLinesSetTheOpponentsCounts)
{
    // Bob's lines in the order a duel might bring them, each with what Ann's side shows after.
    struct Step {
        QString line;
        Shown after;
    };
    const QString moth = ref("Pale Moth");
    const QString carp = ref("Mirrorfin Carp");
    const QString guardian = ref("Mossgate Guardian");
    // Counts are unknown until the load line. After it, each line either gives counts in
    // parentheses or changes them by one.
    const Step steps[] = {
        {"Bob shuffled the deck", {-1, -1, -1, -1, ""}},
        {"Bob loaded their deck (40 in Deck, 2 in fusion)", {40, 0, 0, 2, ""}},
        {"Bob drew a card (39 in Deck, 1 cards in hand)", {39, 1, 0, 2, ""}},
        {"Bob drew a " + moth + " (2 cards in hand)", {38, 2, 0, 2, ""}},
        {"Bob placed a card from their hand face down (1 in hand)", {38, 1, 0, 2, ""}},
        {"Bob put " + carp + " in their hand from Deck (2 cards in hand)", {37, 2, 0, 2, ""}},
        // Face up from the hand: only the table card's line says so.
        {"Bob has put down a " + moth, {37, 1, 0, 2, ""}},
        {"Bob put " + moth + " into the graveyard", {37, 1, 1, 2, "Pale Moth"}},
        {"Bob put " + carp + " from their hand into the graveyard",
         {37, 0, 2, 2, "Mirrorfin Carp"}},
        // Face up from the pile: the put-down line comes first, then where it came from.
        {"Bob has put down a " + carp, {37, 0, 2, 2, "Mirrorfin Carp"}},
        {"Bob put " + carp + " from their deck into play", {36, 0, 2, 2, "Mirrorfin Carp"}},
        {"Bob put " + moth + " in their hand from Graveyard (1 cards in hand)",
         {36, 1, 1, 2, "Mirrorfin Carp"}},
        {"Bob put a Face Down card from their fusion deck into play",
         {36, 1, 1, 1, "Mirrorfin Carp"}},
        // A fusion card put "into the graveyard" goes back to the fusion deck.
        {"Bob put " + guardian + " into the graveyard", {36, 1, 1, 2, "Mirrorfin Carp"}},
        {"Bob has put down a " + guardian, {36, 0, 1, 2, "Mirrorfin Carp"}},
        {"Bob put " + guardian + " from their fusion deck into play",
         {36, 1, 1, 1, "Mirrorfin Carp"}},
        {"Bob returned " + guardian + " to thier fusion deck.", {36, 1, 1, 2, "Mirrorfin Carp"}},
        {"Bob returned a Face Down card to  to their hand.", {36, 2, 1, 2, "Mirrorfin Carp"}},
        {"Bob discards " + moth + " at random from their hand.", {36, 1, 2, 2, "Pale Moth"}},
        {"Bob put " + carp + " from their hand to the top of the deck", {37, 0, 2, 2, "Pale Moth"}},
        // A card taken unnamed: which one is not known, so neither is the top.
        {"Bob put a Face Down card from the Graveyard into play", {37, 0, 1, 2, ""}},
        {"Bob has no cards in their Graveyard", {37, 0, 0, 2, ""}},
        {"Bob has no cards in their hand to Randomly Discard", {37, 0, 0, 2, ""}},
        {"Bob is out of cards", {0, 0, 0, 2, ""}},
        {"Bob`s Game was Soft Reset!", {0, 0, 0, 0, ""}},
        {"Bob loaded their deck (41 in Deck, 0 in fusion)", {41, 0, 0, 0, ""}},
    };
    // One fixture for all steps, since each step builds on the counts left by the one before.
    TableFixture f;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.line.toStdString());
        hear(f.ctx, QStringLiteral("Game"), s.line);
        EXPECT_EQ(shown(f.ctx.piles.seat(Seat::Client)), s.after);
    }
    // The graveyard Bob sent when asked replaces what the lines told of it.
    f.ctx.dispatcher.ProcessMessage(wire::encode(wire::Graveyard{
        {{"lob", "Pale Moth"}, {"lob", "Mossgate Guardian"}, {"lob", "Mirrorfin Carp"}}, false}));
    // The message's card list replaces the graveyard count with 3 and makes its last card the top.
    EXPECT_EQ(shown(f.ctx.piles.seat(Seat::Client)), (Shown{41, 0, 3, 0, "Mirrorfin Carp"}));
    hear(f.ctx, QStringLiteral("Game"),
         "Bob put " + carp + " in their hand from Graveyard (1 cards in hand)");
    // Taking the top card leaves the next one down, Mossgate Guardian, as the new top.
    EXPECT_EQ(shown(f.ctx.piles.seat(Seat::Client)), (Shown{41, 1, 2, 0, "Mossgate Guardian"}));
    // Ann's own side never comes from lines.
    EXPECT_EQ(shown(f.ctx.piles.seat(Seat::Host)), (Shown{0, 0, 0, 0, ""}));
}

TEST(PileCounts, LinesOfAnyoneElseChangeNothing)
{
    struct Case {
        const char *name;
        QString speaker;
        QString text;
        DuelLog::ChatFrom from = DuelLog::ChatFrom::Opponent;
    };
    const QString drew = QStringLiteral(" drew a card (1 in Deck, 9 cards in hand)");
    // Each case would change the counts if it were a game line from Bob. Each differs in speaker,
    // source, name or wording.
    const Case cases[] = {
        {"the watcher's chat", "Game", "Bob" + drew, DuelLog::ChatFrom::Watcher},
        {"the opponent typing it", "Bob", "Bob" + drew},
        {"the opponent typing it without a name", "Bob", drew.mid(1)},
        {"a game line naming another", "Game", "Carl" + drew},
        {"a game line naming this player", "Game", "Ann" + drew},
        {"a name that only starts alike", "Game", "Bobby" + drew},
        {"a watcher named after a line", "Game", "Bob" + drew + " is now watching this duel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableFixture f;
        // Establishes known counts first, so an ignored line can be told apart from an unknown
        // one.
        hear(f.ctx, QStringLiteral("Game"), "Bob loaded their deck (40 in Deck, 2 in fusion)");
        const SeatPiles ann = f.ctx.piles.seat(Seat::Host);
        QSignalSpy changed(&f.ctx.piles, &PileCounts::changed);
        hear(f.ctx, c.speaker, c.text, c.from);
        EXPECT_EQ(shown(f.ctx.piles.seat(Seat::Client)), (Shown{40, 0, 0, 2, ""}));
        EXPECT_EQ(shown(f.ctx.piles.seat(Seat::Host)), shown(ann));
        // An ignored line must not emit changed at all.
        EXPECT_EQ(changed.count(), 0);
    }
}

TEST(PileCounts, ANewDuelForgetsTheOpponentsCounts)
{
    TableFixture f;
    hear(f.ctx, QStringLiteral("Game"), "Bob loaded their deck (40 in Deck, 2 in fusion)");
    // A different opponent name clears Bob's counts back to unknown.
    f.ctx.duel.setOpponentName(QStringLiteral("Carl"));
    EXPECT_EQ(shown(f.ctx.piles.seat(Seat::Client)), (Shown{-1, -1, -1, -1, ""}));
    hear(f.ctx, QStringLiteral("Game"), "Carl loaded their deck (40 in Deck, 2 in fusion)");
    // Leaving for Alone mode also clears the counts that Carl's load line had set.
    f.ctx.session.setMode(ConnectionMode::Alone);
    EXPECT_EQ(shown(f.ctx.piles.seat(Seat::Client)), (Shown{-1, -1, -1, -1, ""}));
}

namespace {

// Every seat's counts agree between the duellist that holds the seat and the one looking at it.
bool agree(const Duellist &owner, Seat seat, const Duellist &looking)
{
    // The seat's owner counts from its zones, and the other side counts from lines or messages, so
    // agreement means both paths give the same result.
    return shown(owner.ctx.piles.seat(seat)) == shown(looking.ctx.piles.seat(seat));
}

void playSomeCards(Duellist &side)
{
    TablePlay &play = side.ctx.tablePlay;
    // The moves mix draws, a face-up play and a hand-to-graveyard discard, so every count changes.
    side.drawAndPlay(PlayMode::FaceUp);
    DrawCard(play, true);
    DrawCard(play, false);
    putHandCardInGraveyard(play, 0);
    DrawCard(play, false);
}

} // namespace

TEST(PileCounts, BothDuellistsAndTheWatcherSeeTheSameCounts)
{
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    for (Duellist *side : {&ann, &bob})
        side->ctx.table.FusionCards().assign(
            {side->ctx.cards.LoadCardInfo("lob", "Mossgate Guardian", false)});
    Duellist watcher(QStringLiteral("Wes"));
    // The watcher is there from the start: it hears both duellists' handshakes.
    ASSERT_TRUE(ann.ctx.connection.Listen(false));
    ASSERT_NO_FATAL_FAILURE(test::watch(watcher, ann));
    // Bob connects to the port Ann's session gives for the opponent.
    bob.ctx.session.ports.host = ann.ctx.session.opponentServerPort();
    ASSERT_TRUE(bob.ctx.connection.Connect(QStringLiteral("127.0.0.1"), false, false));
    ASSERT_TRUE(ann.waitForLine(QStringLiteral("<Game> Your Opponent is Bob")));

    playSomeCards(ann);
    playSomeCards(bob);
    // Ann asks for Bob's graveyard, so the graveyard message path is exercised as well as the
    // lines.
    searchOppGraveyard(ann.ctx.tablePlay);

    const auto allAgree = [&] {
        return agree(ann, Seat::Host, bob) && agree(bob, Seat::Client, ann) &&
               agree(ann, Seat::Host, watcher) && agree(bob, Seat::Client, watcher);
    };
    // Counts arrive over the network, so the test waits up to 5000 ms for all four comparisons to
    // hold.
    EXPECT_TRUE(QTest::qWaitFor(allAgree, 5000));
    EXPECT_TRUE(ann.waitForLine(QStringLiteral(
        "<Game> Ann has recived Graveyard Data and is Viewing Opponents Graveyard")));
    // Still agreeing after the graveyard data arrives shows the message did not move Ann's view of
    // Bob away from Bob's own.
    EXPECT_TRUE(allAgree());
    // The piles are what the moves left: five cards less four draws, one played, one in the
    // graveyard.
    EXPECT_EQ(shown(bob.ctx.piles.seat(Seat::Host)),
              (Shown{1, 2, 1, 1, ann.ctx.table.GraveCards()[1].name}));
}
