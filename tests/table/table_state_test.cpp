/*
 * Tests TableState on its own. It covers the starting pile sizes and empty grid, CompactDeck's
 * reordering, and loading and unloading table slots as seen through the slotChanged signal.
 * RandomBetween's bounds and spread are checked too. So is TableTurn's mapping between where a
 * card lies and where it is shown on the turned table, and back.
 */
#include "base/random_source.h"
#include "support/test_support.h"
#include "table/table_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

using namespace tavlora;
using tavlora::test::cardNamed;
using tavlora::test::pileNames;

TEST(TableState, StartsWithTheEmptyZones)
{
    TableState t;
    // The deck list holds 61 entries, 60 cards counted from 1, and the table list holds 122 for
    // numbers 0 to 121.
    EXPECT_EQ(t.DeckCards().size(), 61);
    EXPECT_EQ(t.HandCards().size(), 1);
    EXPECT_EQ(t.GraveCards().size(), 1);
    EXPECT_EQ(t.FusionCards().size(), 1);
    EXPECT_EQ(t.TableCards().size(), 122);
    for (int row = 0; row < TableGeometry::Rows; ++row)
        for (int column = 0; column < TableGeometry::Columns; ++column)
            EXPECT_EQ(t.ZoneGrid(row, column), 0);
}

TEST(CompactDeck, KeepsTheOrderOfLiveCardsAndMarksTheRestDrawn)
{
    TableState t;
    // An empty name and a name that merely contains DRAWN both count as drawn, as well as DRAWN
    // itself.
    t.DeckCards().assign({cardNamed("A", 1), cardNamed("DRAWN", 2), cardNamed("B", 3), CardRecord{},
                          cardNamed("xDRAWNx", 5), cardNamed("C", 6)});
    t.CompactDeck();
    // Only A, B and C are live, and they come first in their old order.
    EXPECT_EQ(t.cardsLeft(), 3);
    EXPECT_EQ(pileNames(t), QStringList({"A", "B", "C", "DRAWN", "DRAWN", "DRAWN"}));
    EXPECT_EQ(t.DeckCards()[2].tableNo, 3); // records travel whole
    // Index 0 is not part of the pile.
    EXPECT_TRUE(t.DeckCards()[0].name.isEmpty());

    TableState drawn;
    drawn.DeckCards().assign({cardNamed("DRAWN"), cardNamed("DRAWN")});
    drawn.CompactDeck();
    EXPECT_EQ(drawn.cardsLeft(), 0);
    EXPECT_EQ(pileNames(drawn), QStringList({"DRAWN", "DRAWN"}));

    TableState empty; // a fresh pile of 60 empty entries
    empty.CompactDeck();
    EXPECT_EQ(empty.cardsLeft(), 0);
    EXPECT_EQ(pileNames(empty), QStringList(60, "DRAWN"));
}

TEST(EnsureTableSlot, LoadsControlsForValidNumbersOnly)
{
    TableState t;
    QSignalSpy changed(&t, &TableState::slotChanged);
    // Numbers outside 0 to 120, up to the 16-bit extremes, are refused without a signal.
    for (int bad : {-1, 121, 32767, -32768})
        EXPECT_FALSE(t.EnsureTableSlot(bad)) << bad;
    EXPECT_EQ(changed.count(), 0);

    t.TableCards().setUpperBound(9); // as after a soft reset
    // Loading 120 grows the list back to 122 after the upper bound was lowered.
    EXPECT_TRUE(t.EnsureTableSlot(120));
    EXPECT_EQ(t.TableCards().size(), 122);
    EXPECT_TRUE(t.ControlExists(120));
    EXPECT_FALSE(t.slot(120).visible); // new controls start invisible
    EXPECT_TRUE(t.EnsureTableSlot(0));
    // One signal for each newly loaded slot.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(t.EnsureTableSlot(120)); // already loaded: nothing changes
    EXPECT_EQ(changed.count(), 2);

    t.updateSlot(120, [](TableSlot &s) {
        s.visible = true;
        s.nameCaption = QStringLiteral("Storm Wolf");
    });
    t.TableCards().set(120, cardNamed("Storm Wolf", 120));
    // Unloading removes and hides the control but keeps the card record.
    t.UnloadTableCard(120);
    EXPECT_FALSE(t.ControlExists(120));
    EXPECT_FALSE(t.slot(120).visible);
    EXPECT_EQ(t.TableCards()[120].name, QStringLiteral("Storm Wolf")); // the record stays
    t.UnloadTableCard(121);                                            // out of range: nothing
    t.updateSlot(5, [](TableSlot &s) { s.visible = true; });           // not loaded: nothing
    EXPECT_FALSE(t.slot(5).visible);
}

TEST(RandomBetween, IsUniformOverItsRange)
{
    MtRandomSource random(7);
    struct Case {
        int low, high, min, max;
    };
    // Lower bounds below 1 are raised to 1: 0..6 gives 1 to 6, and -10..3 gives 1 to 3.
    for (const Case c : {Case{0, 6, 1, 6}, Case{1, 5, 1, 5}, Case{500, 1000, 500, 1000},
                         Case{-10, 3, 1, 3}, Case{4, 4, 4, 4}}) {
        std::set<int> seen;
        for (int i = 0; i < 4000; ++i) {
            const int r = RandomBetween(random, c.low, c.high);
            ASSERT_GE(r, c.min);
            ASSERT_LE(r, c.max);
            seen.insert(r);
        }
        // Only small ranges are checked for every value appearing in 4000 draws.
        if (c.max - c.min < 20) {
            EXPECT_EQ(int(seen.size()), c.max - c.min + 1) << c.low << ".." << c.high;
        }
    }
}

TEST(TableTurn, ShowsEachZoneInTheOppositeOneAndTakesThePlaceBack)
{
    // Turned, each zone maps to the one at the opposite row and column, and place() maps it back.
    // An unturned TableTurn changes nothing.
    const TableTurn turned{true};
    const QSize card(TableGeometry::CardWidth, TableGeometry::CardHeight);
    for (int row = 0; row < TableGeometry::Rows; ++row) {
        for (int column = 0; column < TableGeometry::Columns; ++column) {
            const QRect place(QPoint(TableGeometry::ColumnLeft[size_t(column)],
                                     TableGeometry::RowTop[size_t(row)]),
                              card);
            const QRect opposite(
                QPoint(TableGeometry::ColumnLeft[size_t(TableGeometry::Columns - 1 - column)],
                       TableGeometry::RowTop[size_t(TableGeometry::Rows - 1 - row)]),
                card);
            EXPECT_EQ(turned.shown(place), opposite) << row << "," << column;
            EXPECT_EQ(turned.place(opposite), place) << row << "," << column;
            EXPECT_EQ(TableTurn{}.shown(place), place);
        }
    }
    struct Case {
        QRect place;
        QRect shown;
    };
    const Case cases[] = {
        // A card turned sideways in a zone stays centred on the opposite zone.
        {QRect(1095 - 180, 3695 + 180, 1215, 855), QRect(5250 - 180, 1400 + 180, 1215, 855)},
        // In the free strip beyond the zones it keeps its side and is mirrored top to bottom.
        {QRect(8000, 300, 855, 1215), QRect(8000, 6310 - 300 - 1215, 855, 1215)},
        // Placed lower than the zones reach, it is shown at the top edge, not above it.
        {QRect(1095, 5850, 855, 1215), QRect(5250, 0, 855, 1215)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(turned.shown(c.place), c.shown) << c.place.x() << "," << c.place.y();
        // A place held at the top edge cannot be mapped back exactly, so only the others are
        // reversed.
        if (c.shown.top() > 0) {
            EXPECT_EQ(turned.place(c.shown), c.place);
        }
    }
    // Between zones, in proportion, and back again to within a twip.
    for (int left = -300; left < 6500; left += 97) {
        const QRect place(left, 2000, 855, 1215);
        const QRect there = turned.shown(place);
        EXPECT_LE(std::abs(turned.place(there).left() - left), 1) << left;
        EXPECT_LE(there.left(), turned.shown(place.translated(-97, 0)).left()) << left;
    }
}
