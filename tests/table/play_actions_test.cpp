/*
 * Tests for playing cards from the hand onto the table, giving them zones and placing them.
 * Results are checked in the messages sent to the opponent, the log, and the table's records, zone
 * grid and slots. Each test drives one TableFixture through playFromHand, dropHandCard,
 * AssignZone, PlaceInZone or PutCardOnTable. Expected messages take the form
 * "code~tableNo~arguments". ScriptedRandom is swapped in through withRandom, so that the spot a
 * card moves to when its zone is already held can be predicted.
 */
#include "base/duel_state.h"
#include "base/random_source.h"
#include "cards/card_panel.h"
#include "net/session.h"
#include "support/test_support.h"
#include "table/field_actions.h"
#include "table/play_actions.h"
#include "table/table_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

using namespace tavlora;
using tavlora::test::TableFixture;

namespace {

const QColor White(0xFF, 0xFF, 0xFF);
const QColor Blue(0x00, 0x00, 0xFF);

// Answers the draws it is given, in order.
class ScriptedRandom : public RandomSource {
public:
    // Queue of answers, used front first: each call to uniform takes one.
    std::deque<int> draws;
    int uniform(int low, int high) override
    {
        // Once the queue runs dry, every call answers low, so unscripted draws stay repeatable.
        const int value = draws.empty() ? low : draws.front();
        if (!draws.empty())
            draws.pop_front();
        // Scripted values are held inside the requested range: a draw of 9 for uniform(1, 5) gives
        // 5.
        return std::clamp(value, low, high);
    }
};

// The fixture's actions with another source of chance.
TablePlay withRandom(TablePlay &play, RandomSource &random)
{
    // Takes every member of play in aggregate order, with random put where the chance source goes;
    // everything else stays tied to the fixture.
    return TablePlay{play.table,    play.requests,  play.duel,         play.log,
                     play.sender,   play.session,   play.cards,        play.notifier,
                     play.user,     random,         play.selectedCard, play.lastCardPlayed,
                     play.commands, play.programDir};
}

QPoint placeOf(const TableFixture &f, int n)
{
    // The top left of a slot's rectangle is where its card was placed.
    return f.ctx.table.slot(n).rect.topLeft();
}

bool onLattice(QPoint p)
{
    // Lattice points are multiples of 500 from 500 to 2500 on both axes. For example, (1500, 2500)
    // passes and (45, 3695) fails.
    auto ok = [](int v) { return v % 500 == 0 && v >= 500 && v <= 2500; };
    return ok(p.x()) && ok(p.y());
}

// A card on the table at once, as its own player plays it.
void putOwn(TableFixture &f, const CardRecord &card)
{
    PutCardOnTable(f.play, card, Origin::Own);
}

} // namespace

// Whole values print with no decimal point, while 1234.5 keeps its one decimal; zero and negatives
// print plainly.
TEST(TwipText, SinglePrecisionDecimalText)
{
    const std::pair<double, const char *> cases[] = {
        {100, "100"}, {3695, "3695"}, {1234.5, "1234.5"}, {0, "0"}, {-620, "-620"}, {45, "45"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(twipText(value), QString::fromLatin1(text)) << value;
}

TEST(PlayFromHand, FaceUpAnnouncesTheCardInOrderAndShowsIt)
{
    TableFixture f;
    // The expected messages show row 1's card as table number 8, one past the 7 given here.
    f.giveHand({"Pale Moth", "Vellmoor Lancer", "Unity Loom"}, 7);
    playFromHand(f.play, 1, PlayMode::FaceUp);

    const QStringList sent = f.sent.toOpponent();
    // Seven messages in order: load, a first move to 100:100, the zone, the chat announcement,
    // face up, the move to the zone's spot, and the zone again.
    ASSERT_EQ(sent.size(), 7);
    EXPECT_EQ(sent.mid(0, 3),
              QStringList({"lc~8~Vellmoor Lancer:lob", "mv~8~100:100", "m2~8~2:1"}));
    // Only the start of the announcement is fixed here; the full wording is checked in the log
    // below.
    EXPECT_TRUE(sent[3].startsWith("ch~<Game> Ann has put down a "));
    EXPECT_EQ(sent.mid(4), QStringList({"fc~8~0", "mv~8~1095:3695", "m2~8~2:1"}));
    EXPECT_EQ(f.logLines(), QStringList({"<Game> Ann has put down a Vellmoor Lancer"}));

    const TableState &table = f.ctx.table;
    EXPECT_EQ(table.handRows(), QStringList({"Pale Moth", "Unity Loom"}));
    EXPECT_EQ(table.handCaption(), QStringLiteral("Your Hand (2)"));
    const CardRecord &entry = table.TableCards()[8];
    EXPECT_EQ(entry.name, QStringLiteral("Vellmoor Lancer"));
    EXPECT_TRUE(entry.controlled);
    EXPECT_FALSE(entry.faceDown);
    EXPECT_EQ(entry.row, 2);
    EXPECT_EQ(entry.column, 1);
    EXPECT_EQ(table.ZoneGrid(2, 1), 8);

    const TableSlot &slot = table.slot(8);
    EXPECT_TRUE(slot.visible);
    // An upright card is 855 by 1215. Its name strip starts 220 above it and is 255 tall, so it
    // overlaps the card's top by 35.
    EXPECT_EQ(slot.rect, QRect(1095, 3695, 855, 1215));
    EXPECT_EQ(slot.nameRect(), QRect(1095, 3695 - 220, 855, 255));
    EXPECT_TRUE(slot.borderVisible);
    EXPECT_EQ(slot.borderColor, White);
    EXPECT_TRUE(slot.nameVisible);
    EXPECT_EQ(slot.nameCaption, QStringLiteral("Vellmoor Lancer"));
    EXPECT_EQ(slot.backColor, QColor(0xFF, 0xC0, 0x80));
    EXPECT_FALSE(slot.picture.isNull());
    // The card just played becomes the active one.
    EXPECT_EQ(f.ctx.duel.ActiveCard(), 8);
    EXPECT_TRUE(f.play.lastCardPlayed.plainText().startsWith("Vellmoor Lancer"));
}

TEST(PlayFromHand, ACardBackFromTheTableLosesItsCounters)
{
    // It went to the hand with two counters; its mirror starts at none, so it does too.
    TableFixture f;
    f.giveHand({"Pale Moth"}, 7);
    // The hand list starts at index 1, so index 1 holds row 0's record.
    f.ctx.table.HandCards().modify(1, [](CardRecord &c) { c.counters = 2; });
    playFromHand(f.play, 0, PlayMode::FaceUp);
    EXPECT_EQ(f.ctx.table.TableCards()[7].counters, 0);
    // AddCounter acts on the active card. A first counter reads 1, which shows the count began at
    // none.
    AddCounter(f.play);
    EXPECT_EQ(f.ctx.table.slot(7).counterCaption, u"Counters: 1");
}

TEST(PlayFromHand, FaceDownCommandsNeverNameTheCard)
{
    struct Case {
        PlayMode mode;
        bool client;
        QStringList messages;
        QString logLine;
        QRect rect;
    };
    const Case cases[] = {
        {PlayMode::FaceDown,
         false,
         {"lc~3~back:extras", "fc~3~1", "mv~3~100:100", "m2~3~3:1", "mv~3~1095:5030", "m2~3~3:1"},
         "<Game> Ann placed a card from their hand face down (1 in hand)",
         QRect(1095, 5030, 855, 1215)},
        {PlayMode::FaceDownSideways,
         true,
         {"lc~3~back:extras", "fc~3~1", "mv~3~100:100", "m2~3~0:1", "vh~3~1", "mv~3~1095:65",
          "m2~3~0:1"},
         "<Game> Ann placed a card from their hand face down and horizontal (1 in hand)",
         QRect(1095, 65, 1215, 855)},
    };
    for (const Case &c : cases) {
        TableFixture f;
        // In client mode the same card goes to row 0 instead of row 3.
        if (c.client)
            f.ctx.session.setMode(ConnectionMode::Client);
        f.giveHand({"Pale Moth", "Sinking Bog"}, 2);
        playFromHand(f.play, 1, c.mode);

        EXPECT_EQ(f.tableMessages(), c.messages);
        EXPECT_EQ(f.logLines(), QStringList({c.logLine}));
        // No message to the opponent may carry the hidden card's name.
        for (const QString &body : f.sent.toOpponent())
            EXPECT_FALSE(body.contains("Sinking Bog")) << body.toStdString();
        const TableSlot &slot = f.ctx.table.slot(3);
        EXPECT_EQ(slot.rect, c.rect);
        EXPECT_FALSE(slot.nameVisible);
        EXPECT_EQ(slot.nameCaption, QStringLiteral("Face Down Card"));
        EXPECT_EQ(slot.backColor, QColor(0xFF, 0x80, 0xFF)); // own card: the kind shows
        const CardRecord &entry = f.ctx.table.TableCards()[3];
        EXPECT_TRUE(entry.faceDown);
        EXPECT_EQ(entry.horizontal, c.mode == PlayMode::FaceDownSideways);
        EXPECT_EQ(f.ctx.table.handRows(), QStringList({"Pale Moth"}));
    }
}

TEST(PlayFromHand, NothingWithoutARowOrForACardThatCannotLieOnTheTable)
{
    TableFixture f;
    f.giveHand({"Pale Moth"}, 5);
    CardRecord nameless = f.card("Pale Moth", 6);
    nameless.name.clear();
    CardRecord beyond = f.card("Pale Moth", 121);
    CardRecord template0 = f.card("Pale Moth", 0); // number 0 names the template controls
    for (const CardRecord &card : {nameless, beyond, template0})
        f.ctx.table.HandCards().append(card);

    // The hand holds four cards, so rows -1 and 4 are out of range; rows 1 to 3 are the nameless
    // card, number 121 and number 0.
    for (int row : {-1, 4, 1, 2, 3})
        playFromHand(f.play, row, PlayMode::FaceUp);
    EXPECT_TRUE(f.sent.sent.empty());
    // An upper bound of 4 (one real card plus three appended, counted from 1) shows that no row
    // left the hand.
    EXPECT_EQ(f.ctx.table.HandCards().upperBound(), 4);
    EXPECT_FALSE(f.ctx.table.ControlExists(6));
    EXPECT_FALSE(f.ctx.table.ControlExists(121));
    // The template slot 0 must never be shown.
    EXPECT_FALSE(f.ctx.table.slot(0).visible);

    // Bare calls with such cards do nothing either.
    for (const CardRecord &card : {nameless, beyond, template0}) {
        putOwn(f, card);
        PutCardOnTable(f.play, card, Origin::Opponent);
    }
    EXPECT_TRUE(f.sent.sent.empty());
}

TEST(PlayFromHand, DropPlaysOnlyTheSelectedRowsCard)
{
    TableFixture f;
    f.giveHand({"Pale Moth", "Gale Sparrow"}, 1);
    // The named card must match the card in the given row; row 0 holds Pale Moth, so this call is
    // refused.
    dropHandCard(f.play, 0, "Gale Sparrow", false); // not the selected card
    dropHandCard(f.play, -1, "Pale Moth", false);   // nothing selected
    EXPECT_TRUE(f.sent.sent.empty());
    // Holding Shift plays face down. Row 1's card is number 2, since the hand was numbered from 1.
    dropHandCard(f.play, 1, "Gale Sparrow", true); // Shift held
    EXPECT_TRUE(f.ctx.table.TableCards()[2].faceDown);
    EXPECT_EQ(f.ctx.table.handRows(), QStringList({"Pale Moth"}));
}

// Host and Alone use rows 3 (magic, trap) and 2 (others); Client uses rows 0 and 1. Types match in
// any letter case. The first free column from 1 is taken: with 1 and 2 held, a trap gets column 3.
// Field cards get column 0 (host) or 6 (client) and leave the grid alone.
TEST(AssignZone, RowAndColumnBySideAndKind)
{
    struct Case {
        ConnectionMode mode;
        QString type;
        QList<int> taken; // columns of the chosen row already held
        int carriedColumn;
        int row;
        int column;
        bool marksGrid;
    };
    const Case cases[] = {
        {ConnectionMode::Host, "Magic", {}, 0, 3, 1, true},
        {ConnectionMode::Host, "trap", {1, 2}, 0, 3, 3, true},
        {ConnectionMode::Host, "Dark", {}, 0, 2, 1, true},
        {ConnectionMode::Alone, "Dark", {1}, 0, 2, 2, true},
        {ConnectionMode::Host, "Field", {}, 3, 2, 0, false},
        {ConnectionMode::Client, "Magic", {}, 0, 0, 1, true},
        {ConnectionMode::Client, "TRAP", {1, 2, 3, 4}, 0, 0, 5, true},
        {ConnectionMode::Client, "Light", {}, 0, 1, 1, true},
        {ConnectionMode::Client, "field", {}, 2, 1, 6, false},
        // A full row: the card keeps the column it carries, the grid is not touched.
        {ConnectionMode::Host, "Earth", {1, 2, 3, 4, 5}, 0, 2, 0, false},
        {ConnectionMode::Client, "Magic", {1, 2, 3, 4, 5}, 4, 0, 4, false},
    };
    TableFixture f;
    TableState &table = f.ctx.table;
    for (const Case &c : cases) {
        // One fixture serves every case, so zones and recorded output are cleared first.
        table.createEmptyZones();
        f.clearRecords();
        f.ctx.session.setMode(c.mode);
        CardRecord card = f.card("Pale Moth", 9);
        card.type = c.type;
        card.column = qint16(c.carriedColumn);
        table.TableCards().set(9, card);
        for (int col : c.taken)
            table.setZoneGrid(c.row, col, qint16(20 + col));
        // Kept so that field and full-row cases can show the grid cell was left unchanged.
        const qint16 before = table.ZoneGrid(c.row, c.column);

        AssignZone(f.play, 9);

        const QString label = c.type + " " + QString::number(int(c.mode));
        // Exactly one message goes out: the zone assignment.
        EXPECT_EQ(f.tableMessages(),
                  QStringList({QStringLiteral("m2~9~%1:%2").arg(c.row).arg(c.column)}))
            << label.toStdString();
        EXPECT_EQ(table.TableCards()[9].row, c.row) << label.toStdString();
        EXPECT_EQ(table.TableCards()[9].column, c.column) << label.toStdString();
        EXPECT_EQ(table.ZoneGrid(c.row, c.column), c.marksGrid ? 9 : before) << label.toStdString();
    }
}

TEST(AssignZone, AFreedZoneIsTakenAgain)
{
    TableFixture f;
    f.ctx.table.TableCards().set(9, f.card("Pale Moth", 9));
    f.ctx.table.setZoneGrid(2, 1, 4);
    // A cell of -1 counts as free, so card 9 skips column 1 (held by 4) and takes column 2.
    f.ctx.table.setZoneGrid(2, 2, -1); // its card left
    AssignZone(f.play, 9);
    EXPECT_EQ(f.ctx.table.ZoneGrid(2, 2), 9);
}

TEST(PlaceInZone, ACardOnAnotherMovesToTheLatticeTopFirst)
{
    struct Case {
        std::deque<int> draws;
        QPoint place;
    };
    // The first draw times 500 gives the top and the second gives the left. For example, draws 5
    // then 3 give (1500, 2500).
    const Case cases[] = {{{1, 1}, {500, 500}}, {{5, 3}, {1500, 2500}}, {{2, 4}, {2000, 1000}}};
    for (const Case &c : cases) {
        TableFixture f;
        ScriptedRandom random;
        random.draws = c.draws;
        TablePlay play = withRandom(f.play, random);
        TableState &table = f.ctx.table;
        for (int n : {4, 9}) {
            CardRecord card = f.card("Pale Moth", n);
            card.row = 2;
            card.column = 3;
            // Only card 9 belongs to this player. Both cards sit in zone 2,3, so card 9 finds its
            // zone taken.
            card.controlled = n == 9;
            // The slot must be loaded before its record is set.
            table.EnsureTableSlot(n);
            table.TableCards().set(n, card);
        }
        PlaceInZone(play, 4);
        EXPECT_TRUE(f.sent.sent.empty()); // not this player's card: nothing is sent
        // The other player's card goes straight to the zone's own spot.
        EXPECT_EQ(placeOf(f, 4), QPoint(3180, 3695));
        PlaceInZone(play, 9);
        EXPECT_EQ(placeOf(f, 9), c.place);
        EXPECT_EQ(f.tableMessages(),
                  QStringList({QStringLiteral("mv~9~%1:%2").arg(c.place.x()).arg(c.place.y()),
                               "m2~9~2:3"}));
        // The name strip follows the card, 220 above it.
        EXPECT_EQ(table.slot(9).nameRect().topLeft(), c.place - QPoint(0, 220));
    }
}

// Seven monsters for a row with five zones, columns 1 to 5.
TEST(PlaceInZone, TheSixthAndSeventhMonsterOfAFullRow)
{
    TableFixture f;
    for (int n = 1; n <= 7; ++n)
        putOwn(f, f.card("Pale Moth", n));
    const TableState &table = f.ctx.table;
    for (int col = 1; col <= 5; ++col) {
        EXPECT_EQ(table.ZoneGrid(2, col), col);
        EXPECT_EQ(placeOf(f, col), QPoint(TableGeometry::ColumnLeft[size_t(col)], 3695));
    }
    // Column 0 stays unmarked: the sixth card found the row full and kept its carried column
    // without marking the grid.
    EXPECT_EQ(table.ZoneGrid(2, 0), 0);
    // The sixth keeps the column it never left (0); the seventh lands on it and is moved.
    EXPECT_EQ(placeOf(f, 6), QPoint(45, 3695));
    // The seventh lands on the sixth at column 0, so it is moved to a random lattice point.
    EXPECT_TRUE(onLattice(placeOf(f, 7))) << placeOf(f, 7).x() << "," << placeOf(f, 7).y();
}

TEST(PutCardOnTable, SixtyCardsOnOneSideStayOnTheTable)
{
    TableFixture f;
    // Every third card is a Unity Loom, so the side mixes two kinds.
    for (int n = 1; n <= 60; ++n)
        putOwn(f, f.card(n % 3 ? "Pale Moth" : "Unity Loom", n));
    // Every slot must lie inside the 7200 by 6300 table surface.
    const QRect surface(0, 0, 7200, 6300);
    for (int n = 1; n <= 60; ++n) {
        const TableSlot &slot = f.ctx.table.slot(n);
        EXPECT_TRUE(slot.visible);
        EXPECT_TRUE(surface.contains(slot.rect)) << n;
    }
    EXPECT_EQ(f.ctx.duel.ActiveCard(), 60);
}

TEST(PutCardOnTable, RemoteCardsAreReloadedMirrorsAndSendNothing)
{
    struct Case {
        QString name;
        QString set;
        QString entryName;
        QColor back;
        bool watching;
    };
    const Case cases[] = {
        {"back", "extras", "Face Down Card", White, false},
        {"Unity Loom", "lob", "Unity Loom", QColor(0x00, 0xC0, 0xC0), false},
        {"Unity Loom", "lob", "Unity Loom", QColor(0x00, 0xC0, 0xC0), true},
        {"Pale Moth", "nosuchset", "bad card", QColor(0xFF, 0xC0, 0x80), false},
    };
    TableFixture f;
    for (const Case &c : cases) {
        // The same number, 65, is reused each case, so its slot and the recorded output are
        // cleared first.
        f.ctx.table.UnloadTableCard(65);
        f.clearRecords();
        f.ctx.session.setWatcherMode(c.watching);
        CardRecord card;
        card.name = c.name;
        card.set = c.set;
        card.tableNo = 65;
        card.faceDown = card.horizontal = card.controlled = true; // the opponent's flags
        card.counters = 3;
        card.row = 3;
        card.column = 4;
        // While watching even this player's own card is a mirror.
        PutCardOnTable(f.play, card, c.watching ? Origin::Own : Origin::Opponent);

        EXPECT_TRUE(f.sent.sent.empty()) << c.name.toStdString();
        EXPECT_TRUE(f.logLines().isEmpty());
        const CardRecord &entry = f.ctx.table.TableCards()[65];
        EXPECT_EQ(entry.name, c.entryName);
        EXPECT_EQ(entry.tableNo, 65);
        // The flags and counters the opponent sent are dropped; the mirror starts plain.
        EXPECT_FALSE(entry.controlled || entry.faceDown || entry.horizontal);
        EXPECT_EQ(entry.counters, 0);
        const TableSlot &slot = f.ctx.table.slot(65);
        EXPECT_EQ(slot.rect, QRect(45, 65, 855, 1215)); // row 0, column 0 until "m2~"
        // Mirrored cards get a blue border, where this player's own cards get white.
        EXPECT_EQ(slot.borderColor, Blue);
        EXPECT_EQ(slot.nameCaption, c.name == "back" ? QString("Face Down Card") : c.name);
        EXPECT_TRUE(slot.nameVisible);
        // A face-down mirror shows white; the others show their kind's colour. An unknown set
        // still uses the name's colour even though the record becomes "bad card".
        EXPECT_EQ(slot.backColor, c.back);
        EXPECT_EQ(f.ctx.duel.ActiveCard(), 65);
    }
}

TEST(PutCardOnTable, UnusualCardsDoNotBreakTheTable)
{
    TableFixture f;
    CardRecord longName = f.card("Pale Moth", 11);
    longName.name = QString(200, u'x');
    CardRecord noPicture = f.card("Pale Moth", 12);
    noPicture.name = QStringLiteral("Nameless Wanderer");
    for (const CardRecord &card : {longName, noPicture})
        putOwn(f, card);
    // A 200-character name is sent whole in the load message.
    EXPECT_EQ(f.tableMessages().first(), QStringLiteral("lc~11~") + longName.name + ":lob");
    EXPECT_TRUE(f.ctx.table.slot(11).visible);
    EXPECT_TRUE(f.ctx.table.slot(12).visible);
}
