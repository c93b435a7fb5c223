#include "base/duel_state.h"
#include "support/test_support.h"
#include "table/duel_actions.h"
#include "table/field_actions.h"
#include "table/hand_actions.h"
#include "table/play_actions.h"
#include "table/resync.h"
#include "table/table_apply.h"
#include "table/table_state.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace tavlora;
using namespace tavlora::test;

namespace {

// Every card on a table as the other side may know it (a face-down card's name is its owner's
// alone), and the zone grid: what two tables that agree share.
QStringList tableView(const TableState &table)
{
    QStringList view;
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n) {
        if (!table.ControlExists(n) || !table.slot(n).visible)
            continue;
        const CardRecord &card = table.TableCards()[n];
        const QRect &r = table.slot(n).rect;
        view << QStringLiteral("%1 at %2,%3 %4x%5 down %6 counters %7 zone %8:%9 %10")
                    .arg(n)
                    .arg(r.left())
                    .arg(r.top())
                    .arg(r.width())
                    .arg(r.height())
                    .arg(card.faceDown)
                    .arg(card.counters)
                    .arg(card.row)
                    .arg(card.column)
                    .arg(card.faceDown ? QString() : card.name);
    }
    for (int row = 0; row < TableGeometry::Rows; ++row)
        for (int column = 0; column < TableGeometry::Columns; ++column)
            if (table.ZoneGrid(row, column) > 0)
                view << QStringLiteral("cell %1:%2 %3")
                            .arg(row)
                            .arg(column)
                            .arg(table.ZoneGrid(row, column));
    return view;
}

bool agree(const Duellist &a, const Duellist &b)
{
    return tableView(a.ctx.table) == tableView(b.ctx.table);
}

bool waitForEnds(const Duellist &side, qsizetype ends)
{
    return QTest::qWaitFor([&] { return side.received.count("zz~") == ends; }, 5000);
}

} // namespace

// The link dropped and came back: on each side moves were made whose messages never arrived.
// Each side then describes its own cards, and all three tables agree again without a log line or
// a hidden card's name on the wire.
TEST(Resync, EachSideDescribesItsOwnCardsAfreshAndTheTablesAgree)
{
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    Duellist cy(QStringLiteral("Cy"));
    connectDuel(ann, bob);
    const int moved = ann.drawAndPlay(PlayMode::FaceUp);
    const int turned = ann.drawAndPlay(PlayMode::FaceUp);
    const int removed = ann.drawAndPlay(PlayMode::FaceUp);
    const int hidden = ann.drawAndPlay(PlayMode::FaceDown);
    DrawCard(ann.ctx.tablePlay, false);
    const int bobs = bob.drawAndPlay(PlayMode::FaceUp);
    // A card of Bob's deck that Ann holds: the watcher must not take it for Bob's.
    const int taken = bob.drawAndPlay(PlayMode::FaceUp);
    ASSERT_TRUE(waitForMirror(ann, taken, bob.tableName(taken)));
    ann.ctx.duel.setActiveCard(qint16(taken));
    ChangeOwnership(ann.ctx.tablePlay);
    JumpPhase(ann.ctx.tablePlay, 2);
    watch(cy, ann);
    ASSERT_TRUE(bob.waitForLine(QStringLiteral("<Game> Cy is now watching this duel")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return agree(ann, bob) && agree(ann, cy); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bob.ctx.duel.phaseLights().lit == 2; }, 5000));
    const QString turnedName = ann.tableName(turned);
    const QString hiddenName = ann.tableName(hidden);

    // The lost moves: applied on the mover's table alone, as if their messages never arrived.
    TableModel annTable = ann.ctx.tablePlay.model();
    applyPlace(annTable, {moved, 3000, 4000});
    applySide(annTable, {moved, true});
    applyAddCounter(annTable, {moved});
    applyAddCounter(annTable, {moved});
    applyFace(annTable, {turned, true}, Origin::Own);
    FreeZone(ann.ctx.table, removed);
    ann.ctx.table.UnloadTableCard(removed);
    applyPutDown(annTable, ann.ctx.table.HandCards()[1], Origin::Own);
    ann.ctx.duel.setMyLP(6500);
    ann.ctx.duel.setCurrentPhase(4);
    ShowPhase(ann.ctx.duel);
    TableModel bobTable = bob.ctx.tablePlay.model();
    applyPlace(bobTable, {bobs, 7000, 500});
    bob.ctx.duel.setMyLP(7100);
    ASSERT_FALSE(agree(ann, bob));

    const QStringList logs[] = {ann.logLines(), bob.logLines(), cy.logLines()};
    const qsizetype bobHad = bob.received.size();
    const qsizetype cyHad = cy.received.size();
    sendResync(ann.ctx.tablePlay);
    sendResync(bob.ctx.tablePlay);
    // Each duellist hears the other's resync; the watcher hears both.
    ASSERT_TRUE(waitForEnds(ann, 1));
    ASSERT_TRUE(waitForEnds(bob, 1));
    ASSERT_TRUE(waitForEnds(cy, 2));

    EXPECT_EQ(tableView(bob.ctx.table), tableView(ann.ctx.table));
    // The watcher is level once Ann has shown it her whole table, after Bob's resync.
    EXPECT_TRUE(QTest::qWaitFor([&] { return agree(ann, cy); }, 5000));
    EXPECT_EQ(tableView(cy.ctx.table), tableView(ann.ctx.table));
    EXPECT_EQ(bob.ctx.duel.OppLP(), 6500);
    EXPECT_EQ(ann.ctx.duel.OppLP(), 7100);
    // Ann announced the phase last: Bob's lights show hers, and hers still show her own.
    EXPECT_EQ(bob.ctx.duel.phaseLights(), (DuelState::PhaseLights{4, true}));
    EXPECT_EQ(ann.ctx.duel.phaseLights(), (DuelState::PhaseLights{4, false}));
    EXPECT_EQ(ann.logLines(), logs[0]);
    EXPECT_EQ(bob.logLines(), logs[1]);
    EXPECT_EQ(cy.logLines(), logs[2]);
    // Face down, a card goes out as a back.
    EXPECT_FALSE(bob.received.contains(hiddenName.toLatin1()));
    EXPECT_FALSE(cy.received.contains(hiddenName.toLatin1()));
    EXPECT_FALSE(bob.received.sliced(bobHad).contains(turnedName.toLatin1()));
    EXPECT_FALSE(cy.received.sliced(cyHad).contains(turnedName.toLatin1()));
}

// Each side announced a phase the other never heard: each claims the last one. The client's
// stands on both tables and the watcher's, whichever claim each heard first.
TEST(Resync, WhenBothClaimTheLastPhaseTheClientsStands)
{
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    Duellist cy(QStringLiteral("Cy"));
    connectDuel(ann, bob);
    watch(cy, ann);
    JumpPhase(ann.ctx.tablePlay, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cy.ctx.duel.phaseLights().lit == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bob.ctx.duel.phaseLights().lit == 2; }, 5000));
    for (auto [side, phase] : {std::pair{&ann, 3}, std::pair{&bob, 5}}) {
        side->ctx.duel.setCurrentPhase(qint16(phase));
        ShowPhase(side->ctx.duel);
    }

    sendResync(ann.ctx.tablePlay);
    sendResync(bob.ctx.tablePlay);
    ASSERT_TRUE(waitForEnds(ann, 1));
    ASSERT_TRUE(waitForEnds(bob, 1));
    ASSERT_TRUE(waitForEnds(cy, 2));
    // The client's phase told once more comes after both resyncs.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ann.ctx.duel.phaseLights().lit == 5 && cy.ctx.duel.phaseLights().lit == 5; },
        5000));
    EXPECT_EQ(bob.ctx.duel.phaseLights(), (DuelState::PhaseLights{5, false}));
    EXPECT_EQ(ann.ctx.duel.phaseLights(), (DuelState::PhaseLights{5, true}));
    EXPECT_EQ(cy.ctx.duel.phaseLights().lit, 5);
}

// A watcher that called back in the middle of a resume heard only the opponent's resync: its
// duellist's whole table, sent once the resume is over, still brings it level, a card that left
// meanwhile included.
TEST(Resync, AWatcherThatHeardOnlyTheOpponentsResyncEndsOnItsDuellistsTable)
{
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    Duellist cy(QStringLiteral("Cy"));
    connectDuel(ann, bob);
    const int annCard = ann.drawAndPlay(PlayMode::FaceUp);
    const int bobCard = bob.drawAndPlay(PlayMode::FaceUp);
    ASSERT_TRUE(waitForMirror(ann, bobCard, bob.tableName(bobCard)));
    watch(cy, ann);
    ASSERT_TRUE(QTest::qWaitFor([&] { return agree(ann, cy); }, 5000));

    // Ann took her card off the table, and neither the move nor her resync reached Cy.
    FreeZone(ann.ctx.table, annCard);
    ann.ctx.table.UnloadTableCard(annCard);
    sendResync(bob.ctx.tablePlay);
    ASSERT_TRUE(waitForEnds(cy, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return agree(ann, cy); }, 5000));
    EXPECT_FALSE(cy.ctx.table.slot(annCard).visible);
    EXPECT_TRUE(cy.ctx.table.slot(bobCard).visible);
}

// A change of control lost with the link: a card each side claims (a taking lost), a card neither
// does (a giving lost), one of each deck, and a card that left Ann's table unheard of. After
// both resyncs every card lies with the side whose deck it came from, on all three tables, with
// no log line and no face-down card's name on the wire.
TEST(Resync, ACardBothOrNeitherSideClaimsGoesToItsOwner)
{
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    Duellist cy(QStringLiteral("Cy"));
    connectDuel(ann, bob);
    const int annsBoth = ann.drawAndPlay(PlayMode::FaceUp);
    const int annsNeither = ann.drawAndPlay(PlayMode::FaceDown);
    const int removed = ann.drawAndPlay(PlayMode::FaceUp);
    const int bobsBoth = bob.drawAndPlay(PlayMode::FaceUp);
    const int bobsNeither = bob.drawAndPlay(PlayMode::FaceUp);
    ASSERT_TRUE(waitForMirror(ann, bobsNeither, bob.tableName(bobsNeither)));
    ann.ctx.duel.setActiveCard(qint16(bobsNeither));
    ChangeOwnership(ann.ctx.tablePlay);
    watch(cy, ann);
    ASSERT_TRUE(bob.waitForLine(QStringLiteral("<Game> Cy is now watching this duel")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return agree(ann, bob) && agree(ann, cy) &&
                   !bob.ctx.table.TableCards()[bobsNeither].controlled;
        },
        5000));
    const QString hiddenName = ann.tableName(annsNeither);

    // The lost changes of control, each on one table alone.
    const auto holds = [](Duellist &side, int n, bool held) {
        side.ctx.table.TableCards().modify(n, [held](CardRecord &c) { c.controlled = held; });
    };
    holds(bob, annsBoth, true);
    holds(ann, bobsBoth, true);
    holds(ann, annsNeither, false);
    holds(ann, bobsNeither, false);
    FreeZone(ann.ctx.table, removed);
    ann.ctx.table.UnloadTableCard(removed);

    const QStringList logs[] = {ann.logLines(), bob.logLines(), cy.logLines()};
    sendResync(ann.ctx.tablePlay);
    sendResync(bob.ctx.tablePlay);
    ASSERT_TRUE(waitForEnds(ann, 1));
    ASSERT_TRUE(waitForEnds(bob, 1));
    ASSERT_TRUE(waitForEnds(cy, 2));

    const auto heldBy = [](const Duellist &side, int n) {
        return side.ctx.table.ControlExists(n) && side.ctx.table.slot(n).visible &&
               side.ctx.table.TableCards()[n].controlled;
    };
    const auto settled = [&] {
        for (const int n : {annsBoth, annsNeither})
            if (!heldBy(ann, n) || heldBy(bob, n))
                return false;
        for (const int n : {bobsBoth, bobsNeither})
            if (!heldBy(bob, n) || heldBy(ann, n))
                return false;
        return agree(ann, bob) && agree(ann, cy);
    };
    EXPECT_TRUE(QTest::qWaitFor(settled, 5000))
        << "Ann:\n"
        << tableView(ann.ctx.table).join(u'\n').toStdString() << "\nBob:\n"
        << tableView(bob.ctx.table).join(u'\n').toStdString() << "\nCy:\n"
        << tableView(cy.ctx.table).join(u'\n').toStdString();
    for (const Duellist *side : {&ann, &bob, &cy})
        EXPECT_FALSE(side->ctx.table.ControlExists(removed) &&
                     side->ctx.table.slot(removed).visible)
            << side->ctx.duel.OpponentName().toStdString();
    EXPECT_EQ(ann.logLines(), logs[0]);
    EXPECT_EQ(bob.logLines(), logs[1]);
    EXPECT_EQ(cy.logLines(), logs[2]);
    EXPECT_FALSE(bob.received.contains(hiddenName.toLatin1()));
    EXPECT_FALSE(cy.received.contains(hiddenName.toLatin1()));
}

// "zt~" is a duellist's word to its own watcher: an opponent that sends it does not wipe the
// watcher's table through the duellist.
TEST(Resync, AnOpponentCannotClearTheWatchersTable)
{
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    Duellist cy(QStringLiteral("Cy"));
    connectDuel(ann, bob);
    const int annCard = ann.drawAndPlay(PlayMode::FaceUp);
    watch(cy, ann);
    ASSERT_TRUE(waitForMirror(cy, annCard, ann.tableName(annCard)));
    bob.ctx.session.sendPrivate(wire::encode(wire::TableAfresh{}));
    bob.ctx.tablePlay.logGame(QStringLiteral("after"));
    ASSERT_TRUE(cy.waitForLine(QStringLiteral("<Game> after")));
    EXPECT_TRUE(cy.ctx.table.slot(annCard).visible);
}
