/*
 * Tests Zone and TableState through their public calls and the signals they emit, using the
 * cardNamed helper from test support. A Zone behaves as a 1-based list in which entry 0 is never a
 * card. Writes succeed only for entries 1 to upperBound(), and reads outside that range give an
 * empty record. Each successful change emits changed, and the upper bound is clamped between 0 and
 * Zone::MaxUpperBound. TableState exposes the hand as a Zone whose changes drive handChanged,
 * handRows() and handCaption(). It also keeps a grid whose setter ignores cells outside it and
 * repeated equal values.
 */
#include "support/test_support.h"
#include "table/table_state.h"
#include "table/zone.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::cardNamed;

namespace {
// Gives the name of each card that zone.cards() returns, in order. After reset(60) it gives 60
// names while size() is 61, so entry 0 is not among them.
QStringList names(const Zone &zone)
{
    QStringList out;
    for (const CardRecord &card : zone.cards())
        out.append(card.name);
    return out;
}
} // namespace

TEST(Zone, EntryZeroStaysEmptyAndTheUpperBoundHolds)
{
    Zone zone;
    QSignalSpy changed(&zone, &Zone::changed);
    EXPECT_EQ(zone.upperBound(), 0);
    EXPECT_FALSE(zone.set(0, cardNamed("A"))); // entry 0 is never a card
    EXPECT_FALSE(zone.set(1, cardNamed("A"))); // beyond the upper bound
    EXPECT_FALSE(zone.modify(0, [](CardRecord &c) { c.name = QStringLiteral("A"); }));
    EXPECT_FALSE(zone.removeAt(0));
    EXPECT_FALSE(zone.swap(0, 0));
    // A call that fails changes nothing, so it emits no changed signal.
    EXPECT_EQ(changed.count(), 0);

    ASSERT_TRUE(zone.append(cardNamed("A", 1)));
    ASSERT_TRUE(zone.append(cardNamed("B", 2)));
    ASSERT_TRUE(zone.append(cardNamed("C", 3)));
    EXPECT_EQ(zone.upperBound(), 3);
    EXPECT_TRUE(zone[0].name.isEmpty());
    // Reads past either end do not fail: they give an empty record, just as entry 0 does.
    EXPECT_TRUE(zone[4].name.isEmpty()); // outside reads as an empty record
    EXPECT_TRUE(zone[-1].name.isEmpty());
    // Indices count from 1, so removeAt(2) drops "B", and "C" moves down to entry 2 with its
    // tableNo of 3.
    EXPECT_TRUE(zone.removeAt(2));
    EXPECT_EQ(names(zone), QStringList({"A", "C"}));
    EXPECT_EQ(zone[2].tableNo, 3); // records move whole
    EXPECT_TRUE(zone.swap(1, 2));
    EXPECT_EQ(names(zone), QStringList({"C", "A"}));
    // Three appends, one removeAt and one swap make 5 emissions; the failed calls above added
    // none.
    EXPECT_EQ(changed.count(), 5);

    // However many cards come, a zone stops at its largest upper bound.
    zone.setUpperBound(100000);
    // Both setUpperBound and assign clamp to MaxUpperBound, so no append is possible once the
    // bound is reached.
    EXPECT_EQ(zone.upperBound(), Zone::MaxUpperBound);
    EXPECT_FALSE(zone.append(cardNamed("D")));
    zone.assign(QVector<CardRecord>(500, cardNamed("E")));
    EXPECT_EQ(zone.upperBound(), Zone::MaxUpperBound);
    zone.setUpperBound(-5);
    EXPECT_EQ(zone.upperBound(), 0);
    // reset(60) gives 60 empty cards plus entry 0, which is why size() reads 61.
    zone.reset(60);
    EXPECT_EQ(zone.size(), 61);
    EXPECT_EQ(names(zone), QStringList(60, QString()));
}

TEST(TableState, TheHandListIsTheHandsCards)
{
    TableState table;
    QSignalSpy hand(&table, &TableState::handChanged);
    EXPECT_EQ(table.handCaption(), QStringLiteral("Your Hand (0)"));
    table.HandCards().append(cardNamed("Storm Wolf", 4));
    table.HandCards().append(cardNamed("Mirror Snare", 9));
    EXPECT_EQ(table.handRows(), QStringList({"Storm Wolf", "Mirror Snare"}));
    EXPECT_EQ(table.handCaption(), QStringLiteral("Your Hand (2)"));
    // Hand entries also count from 1, so removeAt(1) drops "Storm Wolf", the first card appended.
    table.HandCards().removeAt(1);
    EXPECT_EQ(table.handRows(), QStringList({"Mirror Snare"}));
    EXPECT_EQ(table.handCaption(), QStringLiteral("Your Hand (1)"));
    // The two appends and the removeAt each emit handChanged once.
    EXPECT_EQ(hand.count(), 3);
    table.createEmptyZones();
    EXPECT_TRUE(table.handRows().isEmpty());
    // createEmptyZones empties the hand and emits handChanged once more.
    EXPECT_EQ(hand.count(), 4);

    QSignalSpy grid(&table, &TableState::zoneGridChanged);
    table.setZoneGrid(2, 3, 17);
    table.setZoneGrid(2, 3, 17);
    table.setZoneGrid(4, 0, 5);  // outside the grid: nothing
    table.setZoneGrid(0, -1, 5); // outside the grid: nothing
    EXPECT_EQ(table.ZoneGrid(2, 3), 17);
    EXPECT_EQ(table.ZoneGrid(4, 0), 0);
    // The second setZoneGrid(2, 3, 17) stores the value already there and emits nothing, and cells
    // outside the grid emit nothing, so only the first call counts.
    EXPECT_EQ(grid.count(), 1);
}
