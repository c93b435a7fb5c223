/*
 * Tests the actions on cards lying on the field: releasing and dragging them, the in-play menu and
 * attack targets, flipping, turning, counters, giving and taking control, and pressing a card to
 * bring it up and scroll its name. The Field fixture lays four own cards and two of the
 * opponent's, then clears its records so each test sees only what its own calls send. Most
 * commands act on the duel's active card. Tests therefore call activate first, then compare the
 * sent bodies, the CardRecord and the TableSlot.
 */
#include "base/commands.h"
#include "support/test_support.h"
#include "table/field_actions.h"
#include "table/table_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Prints points and rectangles by their coordinates when an expectation fails.
void PrintTo(const QPoint &p, std::ostream *os)
{
    *os << "QPoint(" << p.x() << ", " << p.y() << ")";
}
void PrintTo(const QRect &r, std::ostream *os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

using namespace tavlora;

namespace {

// Ann (the host) with cards on both halves of the table, laid as putting them down leaves them:
// at their zone's place, in the zone grid, captioned and bordered.
struct Field : test::TableFixture {
    static constexpr int Sentinel = 5; // own monster, face up, name longer than 9 characters
    static constexpr int Hidden = 6;   // own monster, face down
    static constexpr int Spell = 7;    // own magic card
    static constexpr int Moth = 8;     // own monster, name of exactly 9 characters
    static constexpr int Sparrow = 70; // opponent's monster, face up
    static constexpr int Unseen = 71;  // opponent's face-down card, known by no name

    // Own cards lie in rows 2 and 3 and the opponent's in row 1. Through ColumnLeft and RowTop
    // this puts Sentinel at (3180, 3695), as later tests expect.
    Field()
    {
        lay(card("Brightwater Sentinel", Sentinel), 2, 3, true);
        lay(card("Cinderpaw Hound", Hidden), 2, 4, true, true);
        lay(card("Oath of Cinders", Spell), 3, 1, true);
        lay(card("Pale Moth", Moth), 2, 5, true);
        lay(card("Gale Sparrow", Sparrow), 1, 2, false);
        // Named as a face-down card from the extras set, like a card whose real name this side was
        // never told.
        CardRecord unseen = test::cardNamed(CardNames::FaceDown, Unseen);
        unseen.set = CardNames::Extras;
        lay(unseen, 1, 4, false, true);
        // Wipes the records left by setup, so each test starts with nothing sent.
        clearRecords();
    }

    // Writes the record, the zone grid cell and the slot for n together. A table number that
    // cannot get a slot fails the test at once.
    void lay(CardRecord card, int row, int column, bool own, bool faceDown = false)
    {
        const int n = card.tableNo;
        card.controlled = own;
        card.faceDown = faceDown;
        card.row = qint16(row);
        card.column = qint16(column);
        ASSERT_TRUE(ctx.table.EnsureTableSlot(n));
        ctx.table.TableCards().set(n, card);
        ctx.table.setZoneGrid(row, column, qint16(n));
        ctx.table.updateSlot(n, [&](TableSlot &s) {
            s.visible = true;
            s.borderVisible = true;
            s.rect.moveTopLeft(
                {TableGeometry::ColumnLeft[size_t(column)], TableGeometry::RowTop[size_t(row)]});
            // The border shows the controller. A face-down card shows the face-down caption with
            // its name hidden.
            s.borderColor = own ? TableColors::ownBorder() : TableColors::opponentBorder();
            s.nameCaption = faceDown ? CardNames::FaceDown : card.name;
            s.nameVisible = !faceDown;
        });
    }

    const CardRecord &entry(int n) const { return ctx.table.TableCards()[n]; }
    const TableSlot &slot(int n) const { return ctx.table.slot(n); }
    QString selectedCardText() const { return ctx.selectedCard.plainText(); }
    // Commands read this active number to choose their card.
    void activate(int n) { ctx.duel.setActiveCard(qint16(n)); }
    // Every body sent to the opponent, chat lines included, in order; then forgets them.
    QStringList takeSent()
    {
        const QStringList bodies = sent.toOpponent();
        clearRecords();
        return bodies;
    }
    QStringList visibleMenuItems() const
    {
        QStringList shown;
        // Only these nine items are checked, in this order, so expected lists must follow the same
        // order.
        for (const char *item :
             {"putintrash", "ReturnToHand2", "AddCounter", "RemoveCounter", "FlipCardOver",
              "TurnCardHorizontal", "RemoveFromGameFromPlay", "ChangeOwnership", "AttackMenu"})
            if (ctx.commands.isVisible(QString::fromLatin1(item)))
                shown.append(QString::fromLatin1(item));
        return shown;
    }
    // The items shown greyed: they would do nothing on this card.
    QStringList greyedMenuItems() const
    {
        QStringList greyed;
        for (const QString &item : visibleMenuItems())
            if (!ctx.commands.isEnabled(item))
                greyed.append(item);
        return greyed;
    }
};

// How chat lines refer to Sentinel. A face-down card is referred to as HiddenRef, whatever its
// real name.
const QString SentinelRef = QStringLiteral("{card='Brightwater Sentinel' set='lob'}");
const QString HiddenRef = QStringLiteral("{card='Face Down Card' set='extras'}");

} // namespace

TEST(FieldRelease, KeepsTheCardOnTheTableAndSnapsItToRowsAndColumns)
{
    struct Case {
        QPoint dropped;
        QPoint lands;
    };
    // A row snaps when the drop is within 300 of its value, both ends included: y 1200 and 1800
    // snap, while 1199 and 1801 stay. Columns work the same way: x 800 and 1395 snap to 1095,
    // while 1396 stays.
    const Case cases[] = {
        {{1095, 1750}, {1095, 1400}}, // within 300 of the row value 1500: its top
        {{1095, 1850}, {1095, 1850}}, // 350 away: stays
        {{1095, 1200}, {1095, 1400}}, // both edges of the 300 belong to the row
        {{1095, 1800}, {1095, 1400}}, {{1095, 1199}, {1095, 1199}},
        {{1095, 1801}, {1095, 1801}}, {{800, 5000}, {1095, 5030}}, // column and row at once
        {{1395, 3695}, {1095, 3695}},                              // the column's edge
        {{1396, 100}, {1396, 65}},                                 // 301 from the column: stays
        {{6585, 4500}, {6285, 4500}}, {{-40, -10}, {45, 65}}, // pulled back inside, then snapped
        {{9500, 7000}, {9145, 5850}},                         // pulled back inside, nothing near
    };
    Field f;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dropped.x() << ", " << c.dropped.y());
        f.ctx.table.updateSlot(Field::Sentinel,
                               [&](TableSlot &s) { s.rect.moveTopLeft(c.dropped); });
        f.ctx.table.setCardHeld(true);
        releaseCard(f.play, Field::Sentinel);
        EXPECT_EQ(f.slot(Field::Sentinel).rect.topLeft(), c.lands);
        // The name caption sits 220 above the card's top, so it follows the snap.
        EXPECT_EQ(f.slot(Field::Sentinel).nameRect().topLeft(), c.lands - QPoint(0, 220));
        // One body carries the card number and where the card landed, x before y.
        EXPECT_EQ(f.takeSent(),
                  QStringList{QStringLiteral("mv~5~%1:%2").arg(c.lands.x()).arg(c.lands.y())});
        EXPECT_FALSE(f.ctx.table.cardHeld());
        EXPECT_EQ(f.ctx.duel.ActiveCard(), Field::Sentinel);
    }
    // The card keeps its zone in the data wherever it was dropped.
    EXPECT_EQ(f.entry(Field::Sentinel).row, 2);
    EXPECT_EQ(f.entry(Field::Sentinel).column, 3);
    EXPECT_EQ(f.ctx.table.ZoneGrid(2, 3), Field::Sentinel);
    EXPECT_EQ(f.ctx.table.ZoneGrid(3, 6), 0);
}

TEST(FieldRelease, OnlyTheControllersCardMoves)
{
    // The opponent's card, and an own card whose control went to the opponent while it was held.
    for (int n : {int(Field::Sparrow), int(Field::Sentinel)}) {
        SCOPED_TRACE(n);
        Field f;
        // Taking Sentinel's control away builds the second case and has no bearing on Sparrow.
        f.ctx.table.TableCards().modify(Field::Sentinel,
                                        [](CardRecord &c) { c.controlled = false; });
        const QPoint place(1100, 1750); // near a row and a column: a release would snap it
        f.ctx.table.updateSlot(n, [&](TableSlot &s) { s.rect.moveTopLeft(place); });
        // The card is pressed, dragged and released as a user would do it.
        pressCard(f.play, n);
        dragCard(f.play, n, QPoint(2000, 3000));
        releaseCard(f.play, n);
        // Neither card moves or sends anything, yet each still becomes the active card.
        EXPECT_EQ(f.slot(n).rect.topLeft(), place);
        EXPECT_TRUE(f.takeSent().isEmpty());
        EXPECT_EQ(f.ctx.duel.ActiveCard(), n); // selected and shown all the same
        EXPECT_FALSE(f.ctx.table.cardHeld());
        EXPECT_TRUE(f.selectedCardText().startsWith(f.entry(n).name));
    }
}

TEST(FieldDrag, MovesOnlyOwnCardsUnderTheCursorAndShowsEveryCard)
{
    Field f;
    f.ctx.table.setCardHeld(true);
    // The card's top-left follows the cursor less DragGrip, so (2000, 3000) gives (1470, 2160). It
    // keeps the 855 by 1215 size, and false means it stayed on the field.
    EXPECT_FALSE(dragCard(f.play, Field::Sentinel, {2000, 3000}));
    EXPECT_EQ(f.slot(Field::Sentinel).rect, QRect(1470, 2160, 855, 1215));
    // A drag also ends the hold set before it.
    EXPECT_FALSE(f.ctx.table.cardHeld());
    EXPECT_TRUE(f.selectedCardText().startsWith(QStringLiteral("Brightwater Sentinel")));

    const QRect opponentPlace = f.slot(Field::Sparrow).rect;
    // The opponent's card stays put but is still selected and shown.
    EXPECT_FALSE(dragCard(f.play, Field::Sparrow, {2000, 3000}));
    EXPECT_EQ(f.slot(Field::Sparrow).rect, opponentPlace);
    EXPECT_EQ(f.ctx.duel.ActiveCard(), Field::Sparrow);
    EXPECT_TRUE(f.selectedCardText().startsWith(QStringLiteral("Gale Sparrow")));
    EXPECT_TRUE(f.takeSent().isEmpty()); // a drag tells the opponent nothing until the release
}

TEST(FieldDrag, ACardOverTheHandListGoesBackToTheHand)
{
    struct Case {
        QPoint topLeft;
        bool toHand;
    };
    // A card goes to the hand when its top-left has x at most -620 and y at least 5700. One unit
    // less on either axis keeps it on the field.
    for (const Case &c : {Case{{-620, 5700}, true}, Case{{-2000, 7000}, true},
                          Case{{-619, 5700}, false}, Case{{-620, 5699}, false}}) {
        SCOPED_TRACE(testing::Message() << c.topLeft.x() << ", " << c.topLeft.y());
        Field f;
        // Adding DragGrip turns the wanted top-left into the cursor point dragCard takes. The
        // result tells whether the card went to the hand.
        EXPECT_EQ(dragCard(f.play, Field::Sentinel, c.topLeft + DragGrip), c.toHand);
        EXPECT_EQ(f.ctx.table.handRows(),
                  c.toHand ? QStringList{"Brightwater Sentinel"} : QStringList{});
        // A card sent to the hand no longer has a control on the table.
        EXPECT_EQ(f.ctx.table.ControlExists(Field::Sentinel), !c.toHand);
    }
}

TEST(FieldMenu, ShowsTheItemsTheCardAllows)
{
    const QStringList own{"putintrash",
                          "ReturnToHand2",
                          "AddCounter",
                          "RemoveCounter",
                          "FlipCardOver",
                          "TurnCardHorizontal",
                          "RemoveFromGameFromPlay",
                          "ChangeOwnership"};
    struct Case {
        const char *what;
        int n;
        int counters;
        QStringList shown;
        QStringList greyed;
    };
    // An own card shows all eight items, plus AttackMenu when it is a face-up monster. The
    // opponent's cards show fewer, all greyed except ChangeOwnership. RemoveCounter appears on the
    // opponent's cards only while they carry counters, and it is greyed on own cards that have
    // none.
    const Case cases[] = {
        {"own face-up monster",
         Field::Sentinel,
         0,
         own + QStringList{"AttackMenu"},
         {"RemoveCounter"}},
        {"own face-down monster", Field::Hidden, 0, own, {"RemoveCounter"}},
        {"own magic card", Field::Spell, 0, own, {"RemoveCounter"}},
        {"opponent's face-up monster",
         Field::Sparrow,
         0,
         {"putintrash", "AddCounter", "FlipCardOver", "ChangeOwnership"},
         {"putintrash", "AddCounter", "FlipCardOver"}},
        {"opponent's face-up monster with counters",
         Field::Sparrow,
         2,
         {"putintrash", "AddCounter", "RemoveCounter", "FlipCardOver", "ChangeOwnership"},
         {"putintrash", "AddCounter", "RemoveCounter", "FlipCardOver"}},
        {"opponent's face-down card",
         Field::Unseen,
         0,
         {"putintrash", "FlipCardOver", "ChangeOwnership"},
         {"putintrash", "FlipCardOver"}},
        {"opponent's face-down card with a counter",
         Field::Unseen,
         1,
         {"putintrash", "RemoveCounter", "FlipCardOver", "ChangeOwnership"},
         {"putintrash", "RemoveCounter", "FlipCardOver"}},
        {"own face-up monster again, with a counter",
         Field::Sentinel,
         1,
         own + QStringList{"AttackMenu"},
         {}},
    };
    Field f; // one menu for every case, so nothing of one card's menu may stay for the next
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Counters are set on the record before the menu is built from it.
        f.ctx.table.TableCards().modify(c.n,
                                        [&](CardRecord &r) { r.counters = qint16(c.counters); });
        prepareCardInPlayMenu(f.play, c.n);
        EXPECT_EQ(f.visibleMenuItems(), c.shown);
        EXPECT_EQ(f.greyedMenuItems(), c.greyed);
    }
}

TEST(FieldMenu, TheAttackMenuListsTheOpponentsOccupiedMonsterZones)
{
    Field f;
    prepareCardInPlayMenu(f.play, Field::Sentinel);
    const Commands &menu = f.ctx.commands;
    // Items Slot1(0) to Slot1(4) follow the opponent's monster zones by column minus one. Sparrow
    // in column 2 gives Slot1(1) and Unseen in column 4 gives Slot1(3).
    for (int i = 0; i < 5; ++i) {
        const QString item = QStringLiteral("Slot1(%1)").arg(i);
        SCOPED_TRACE(item.toStdString());
        EXPECT_EQ(menu.isVisible(item), i == 1 || i == 3);
    }
    EXPECT_EQ(menu.state("Slot1(1)").caption, QStringLiteral("Gale Sparrow"));
    // An unseen card is offered under the face-down name.
    EXPECT_EQ(menu.state("Slot1(3)").caption, CardNames::FaceDown);
    EXPECT_EQ(menu.state("AttackLP").caption, QStringLiteral("Bob`s LP"));

    f.activate(Field::Sentinel);
    // 4 reaches Unseen's zone, one more than its menu index 3.
    attackSlot(f.play, 4);
    AttackLP(f.play);
    // Each attack produces only a chat line.
    EXPECT_EQ(f.takeSent(),
              QStringList({"ch~<Game> Ann`s " + SentinelRef + " is attacking Bob`s Face Down Card",
                           "ch~<Game> Ann`s " + SentinelRef + " is attacking Bob`s LP"}));

    // The client's opponent keeps its monsters in the lower monster row.
    f.ctx.session.setMode(ConnectionMode::Client);
    prepareCardInPlayMenu(f.play, Field::Sentinel);
    // In client mode the lower monster row is row 2, where Sentinel lies in column 3, so Slot1(2)
    // names it.
    EXPECT_FALSE(menu.isVisible("Slot1(1)"));
    EXPECT_TRUE(menu.isVisible("Slot1(2)"));
    EXPECT_EQ(menu.state("Slot1(2)").caption, QStringLiteral("Brightwater Sentinel"));

    // A face-down attacker stays unnamed.
    f.ctx.table.TableCards().modify(Field::Sentinel, [](CardRecord &c) { c.faceDown = true; });
    // Drains the earlier bodies so only the next attack's line is compared.
    f.takeSent();
    AttackLP(f.play);
    EXPECT_EQ(f.takeSent(), QStringList({"ch~<Game> Ann`s {card='Face Down Card' set='extras'} is "
                                         "attacking Bob`s LP"}));
}

TEST(FieldFlip, TurnsTheCardAndAsksForAnUnseenOnesName)
{
    Field f;
    f.activate(Field::Sentinel);
    FlipCardOver(f.play);
    // Turning face down sends the card number with 1, then the chat line.
    EXPECT_EQ(f.takeSent(),
              QStringList({"fc~5~1", "ch~<Game> Ann has flipped " + SentinelRef + " over"}));
    EXPECT_TRUE(f.entry(Field::Sentinel).faceDown);
    EXPECT_EQ(f.slot(Field::Sentinel).nameCaption, CardNames::FaceDown);
    EXPECT_FALSE(f.slot(Field::Sentinel).nameVisible);
    // The picture stays set while the name is hidden.
    EXPECT_FALSE(f.slot(Field::Sentinel).picture.isNull());

    // Turned up, it is named at once for whoever knew it face down only.
    FlipCardOver(f.play);
    // The order is the name and set, then the turn with 0, then the chat line.
    EXPECT_EQ(f.takeSent(), QStringList({"ii~5~Brightwater Sentinel:lob", "fc~5~0",
                                         "ch~<Game> Ann has flipped " + SentinelRef + " over"}));
    EXPECT_FALSE(f.entry(Field::Sentinel).faceDown);
    EXPECT_EQ(f.slot(Field::Sentinel).nameCaption, QStringLiteral("Brightwater Sentinel"));
    EXPECT_TRUE(f.slot(Field::Sentinel).nameVisible);

    // Taken over from the opponent without ever being seen.
    f.ctx.table.TableCards().modify(Field::Unseen, [](CardRecord &r) { r.controlled = true; });
    f.activate(Field::Unseen);
    FlipCardOver(f.play);
    // This side cannot name the card. It sends si~71 where a name would go, and the chat uses
    // HiddenRef.
    EXPECT_EQ(f.takeSent(), QStringList({"si~71", "fc~71~0",
                                         "ch~<Game> Ann has flipped " + HiddenRef + " over"}));
}

TEST(FieldTurn, SwapsTheCardsSidesAndNeverNamesAFaceDownCard)
{
    Field f;
    f.activate(Field::Sentinel);
    TurnCardHorizontal(f.play);
    // Width and height swap about a fixed top-left, so 855 by 1215 becomes 1215 by 855.
    EXPECT_EQ(f.slot(Field::Sentinel).rect, QRect(3180, 3695, 1215, 855));
    EXPECT_TRUE(f.entry(Field::Sentinel).horizontal);
    // The chat line comes before the vh body, the reverse of the order flipping uses.
    EXPECT_EQ(f.takeSent(),
              QStringList({"ch~<Game> Ann turned " + SentinelRef + " horizontal", "vh~5~1"}));
    TurnCardHorizontal(f.play);
    EXPECT_EQ(f.slot(Field::Sentinel).rect, QRect(3180, 3695, 855, 1215));
    EXPECT_FALSE(f.entry(Field::Sentinel).horizontal);
    EXPECT_EQ(f.takeSent(),
              QStringList({"ch~<Game> Ann turned " + SentinelRef + " vertical", "vh~5~0"}));

    f.activate(Field::Hidden);
    TurnCardHorizontal(f.play);
    // A face-down own card appears as HiddenRef in the chat.
    EXPECT_EQ(f.takeSent(),
              QStringList({"ch~<Game> Ann turned " + HiddenRef + " horizontal", "vh~6~1"}));
}

TEST(FieldCounters, CountUpAndDownToZeroWithTheirCaption)
{
    Field f;
    f.activate(Field::Sentinel);
    const QString added = "ch~<Game> Ann has added a counter to " + SentinelRef;
    const QString removed = "ch~<Game> Ann has removed a counter from " + SentinelRef;
    struct Step {
        void (*command)(TablePlay &);
        QStringList sent;
        int counters;
        bool captionShows;
        QString caption;
        // Left empty, the step keeps whatever count the previous step left.
        std::optional<qint16> from = {}; // the count set before the command
    };
    // The caption shows only while the count is above 0. Removing at 0 keeps the count at 0, yet
    // the hidden caption reads -1. Adding at 32767 stays at 32767.
    const Step steps[] = {
        {AddCounter, {added, "ac~5"}, 1, true, "Counters: 1"},
        {AddCounter, {added, "ac~5"}, 2, true, "Counters: 2"},
        {RemoveCounter, {removed, "r2~5"}, 1, true, "Counters: 1"},
        {RemoveCounter, {removed, "r2~5"}, 0, false, "Counters: 0"},
        {RemoveCounter, {removed, "r2~5"}, 0, false, "Counters: -1"}, // from 0 stays 0
        {AddCounter, {added, "ac~5"}, 32767, true, "Counters: 32767", 32766},
        {AddCounter, {added, "ac~5"}, 32767, true, "Counters: 32767"}, // the most there can be
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.caption.toStdString());
        if (s.from)
            f.ctx.table.TableCards().modify(Field::Sentinel,
                                            [&s](CardRecord &c) { c.counters = *s.from; });
        s.command(f.play);
        EXPECT_EQ(f.takeSent(), s.sent);
        EXPECT_EQ(f.entry(Field::Sentinel).counters, s.counters);
        EXPECT_EQ(f.slot(Field::Sentinel).counterVisible, s.captionShows);
        EXPECT_EQ(f.slot(Field::Sentinel).counterCaption, s.caption);
    }
    // The counter caption starts right under the card: top 3695 plus height 1215.
    EXPECT_EQ(f.slot(Field::Sentinel).counterRect().top(), 3695 + 1215);

    // The opponent learns nothing of an own face-down card from its counters.
    f.activate(Field::Hidden);
    AddCounter(f.play);
    RemoveCounter(f.play);
    // Each command sends its chat line first, then the ac or r2 body with the card number.
    EXPECT_EQ(f.takeSent(),
              QStringList({"ch~<Game> Ann has added a counter to " + HiddenRef, "ac~6",
                           "ch~<Game> Ann has removed a counter from " + HiddenRef, "r2~6"}));
}

TEST(FieldCommands, DoNothingOnTheOpponentsCardOrWithoutAnActiveCard)
{
    Field f;
    const CardRecord before = f.entry(Field::Sparrow);
    const TableSlot slotBefore = f.slot(Field::Sparrow);
    // Sparrow is the opponent's card, and -1, 0 and 121 name no card.
    for (int active : {int(Field::Sparrow), -1, 0, 121}) {
        SCOPED_TRACE(active);
        f.activate(active);
        for (void (*command)(TablePlay &) :
             {FlipCardOver, TurnCardHorizontal, AddCounter, RemoveCounter})
            command(f.play);
        EXPECT_TRUE(f.takeSent().isEmpty());
        EXPECT_EQ(f.entry(Field::Sparrow), before);
        EXPECT_EQ(f.slot(Field::Sparrow).rect, slotBefore.rect);
        EXPECT_EQ(f.slot(Field::Sparrow).nameCaption, slotBefore.nameCaption);
        EXPECT_EQ(f.slot(Field::Sparrow).counterVisible, slotBefore.counterVisible);
        // These three commands are tried only with a number that names no card.
        if (active != Field::Sparrow) {
            ChangeOwnership(f.play);
            AttackLP(f.play);
            attackSlot(f.play, 2);
            EXPECT_TRUE(f.takeSent().isEmpty());
        }
    }
}

TEST(FieldControl, GivingAndTakingAControlledCard)
{
    Field f;
    f.activate(Field::Sentinel);
    ChangeOwnership(f.play);
    // Giving a card away sends co with 0 before the chat line.
    EXPECT_EQ(f.takeSent(), QStringList({"co~5:0", "ch~<Game> Ann gives control of " + SentinelRef +
                                                       " to opponent"}));
    EXPECT_FALSE(f.entry(Field::Sentinel).controlled);
    // The zone cell becomes -1, and the card stays where it lies.
    EXPECT_EQ(f.ctx.table.ZoneGrid(2, 3), -1);
    EXPECT_EQ(f.slot(Field::Sentinel).borderColor, TableColors::opponentBorder());
    EXPECT_EQ(f.slot(Field::Sentinel).rect.topLeft(), QPoint(3180, 3695)); // not moved here

    ChangeOwnership(f.play); // back again: a zone on this side, the first free one
    EXPECT_EQ(f.takeSent(),
              QStringList({"m2~5~2:1", "co~5:1", "ch~<Game> Ann now controls " + SentinelRef}));
    EXPECT_TRUE(f.entry(Field::Sentinel).controlled);
    EXPECT_EQ(f.ctx.table.ZoneGrid(2, 1), Field::Sentinel);
    EXPECT_EQ(f.slot(Field::Sentinel).borderColor, TableColors::ownBorder());

    // The opponent's unseen card: its owner is asked for the name.
    f.activate(Field::Unseen);
    ChangeOwnership(f.play);
    // Column 1 is now Sentinel's, so Unseen gets column 2. The si request follows co.
    EXPECT_EQ(f.takeSent(), QStringList({"m2~71~2:2", "co~71:1", "si~71",
                                         "ch~<Game> Ann now controls " + HiddenRef}));
}

TEST(FieldControl, GivingACardAwayFreesOnlyTheZoneItHolds)
{
    Field f;
    // A card that found no free zone lies where another card's zone is.
    f.ctx.table.TableCards().modify(Field::Moth, [](CardRecord &r) { r.column = 3; });
    f.activate(Field::Moth);
    ChangeOwnership(f.play);
    // After the give-away Sentinel still holds column 3 and column 5 still reads Moth.
    EXPECT_EQ(f.ctx.table.ZoneGrid(2, 3), Field::Sentinel);
    EXPECT_EQ(f.ctx.table.ZoneGrid(2, 5), Field::Moth);
}

TEST(FieldPress, BringsTheCardUpShowsItsNameAndHoldsALongName)
{
    struct Case {
        int n;
        QString caption;
        bool nameShows;
        QString scrolls;
        QStringList sent;
    };
    // Names over 9 characters scroll, with a leading space added. Names of 9 or fewer and
    // face-down cards do not scroll. The card is held only while a name scrolls.
    const Case cases[] = {
        {Field::Sentinel, "Brightwater Sentinel", true, " Brightwater Sentinel", {}},
        {Field::Moth, "Pale Moth", true, {}, {}},            // 9 characters: no scrolling
        {Field::Hidden, CardNames::FaceDown, false, {}, {}}, // face down: never
        {Field::Sparrow, "Gale Sparrow", true, " Gale Sparrow", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        Field f;
        pressCard(f.play, c.n);
        EXPECT_EQ(f.ctx.duel.ActiveCard(), c.n);
        EXPECT_EQ(f.slot(c.n).nameCaption, c.caption);
        EXPECT_EQ(f.slot(c.n).nameVisible, c.nameShows);
        EXPECT_EQ(scrollingName(f.play, c.n), c.scrolls);
        EXPECT_EQ(f.ctx.table.cardHeld(), !c.scrolls.isEmpty());
        // The pressed card rises above every other laid card.
        for (int other : {int(Field::Sentinel), int(Field::Hidden), int(Field::Spell),
                          int(Field::Moth), int(Field::Sparrow), int(Field::Unseen)}) {
            if (other != c.n) {
                EXPECT_GT(f.slot(c.n).zOrder, f.slot(other).zOrder);
            }
        }
        EXPECT_EQ(f.takeSent(), c.sent);
        hoverCard(f.play, c.n); // the next mouse event lets go
        EXPECT_FALSE(f.ctx.table.cardHeld());
    }

    // The opponent turned up a card this side only knows as face down.
    Field f;
    // The record turns face up while the slot still shows the face-down caption, so pressing the
    // card asks for its name with si~71.
    f.ctx.table.TableCards().modify(Field::Unseen, [](CardRecord &r) { r.faceDown = false; });
    pressCard(f.play, Field::Unseen);
    EXPECT_EQ(f.takeSent(), QStringList{"si~71"});
    pressCard(f.play, 121); // no such card: only the active number changes
    EXPECT_EQ(f.ctx.duel.ActiveCard(), 121);
    EXPECT_TRUE(f.takeSent().isEmpty());
}

TEST(FieldPress, AScrollingCaptionTurnsOneCharacterAStep)
{
    // The 13-character text is read through a 9-character window that wraps. Step 9 gives "rrow"
    // from the end followed by " Gale" from the start, and step 13 is step 0 again.
    const QString text = QStringLiteral(" Gale Sparrow");
    EXPECT_EQ(scrolledCaption(text, 0), QStringLiteral(" Gale Spa"));
    EXPECT_EQ(scrolledCaption(text, 1), QStringLiteral("Gale Spar"));
    EXPECT_EQ(scrolledCaption(text, 9), QStringLiteral("rrow Gale"));
    EXPECT_EQ(scrolledCaption(text, 13), scrolledCaption(text, 0));
}
