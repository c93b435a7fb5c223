/*
 * Tests that the recorded bodies of opponent messages are applied to a TableModel that has nothing
 * else of the program around it. applyMessages returns how many bodies it applied. LoneTable
 * builds a temporary directory holding one copied set file, the table, a card database, seeded
 * dice and the model, in that member order. snapshot gathers every record, slot face and grid
 * cell, so a test can show that refused messages changed nothing.
 */
#include "base/random_source.h"
#include "cards/card_database.h"
#include "table/table_apply.h"
#include "table/table_feed.h"
#include "table/table_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace tavlora;

namespace {

// A table with nothing of the program around it: the zones and slots, one small set file, dice.
struct LoneTable {
    QTemporaryDir dir;
    TableState table;
    // Declared after dir because members start in declaration order, and both this and the model
    // read dir.path().
    CardDatabase cards{dir.path()};
    // A fixed seed keeps the dice repeatable.
    MtRandomSource random{7};
    TableModel model{table, cards, dir.path(), random, false};

    LoneTable()
    {
        QDir(dir.path()).mkpath(QStringLiteral("sets"));
        // The copied set lets cards from "tst" be loaded.
        QFile::copy(QStringLiteral(TAVLORA_TEST_DATA "/small/sets/tst.ptcg"),
                    dir.filePath(QStringLiteral("sets/tst.ptcg")));
    }

    const CardRecord &entry(int n) const { return table.TableCards()[n]; }
};

using SlotFace = std::tuple<bool, bool, QRect, QString, bool, QColor, QColor, bool, QString, bool>;

// Everything a refused message could have changed.
std::tuple<std::vector<CardRecord>, std::vector<SlotFace>, std::vector<qint16>>
snapshot(const TableState &table)
{
    std::vector<CardRecord> cards;
    std::vector<SlotFace> faces;
    std::vector<qint16> grid;
    // Covers every number from 0 to MaxTableNo inclusive.
    for (int n = 0; n <= TableGeometry::MaxTableNo; ++n) {
        // Numbers with no record take a default CardRecord, so the two snapshots line up entry by
        // entry.
        cards.push_back(table.TableCards().contains(n) ? table.TableCards()[n] : CardRecord{});
        const TableSlot &s = table.slot(n);
        faces.emplace_back(s.loaded, s.visible, s.rect, s.nameCaption, s.nameVisible, s.borderColor,
                           s.backColor, s.seenByOpponent, s.counterCaption, s.counterVisible);
    }
    for (int r = 0; r < TableGeometry::Rows; ++r)
        for (int c = 0; c < TableGeometry::Columns; ++c)
            grid.push_back(table.ZoneGrid(r, c));
    return {cards, faces, grid};
}

} // namespace

TEST(TableFeed, RecordedMessagesLayOutTheOpponentsCards)
{
    LoneTable t;
    const QStringList bodies = {// a monster put down face up, placed, counted
                                "lc~65~Storm Wolf:tst", "mv~65~2000:3000", "m2~65~1:2", "fc~65~0",
                                "ac~65", "ac~65", "r2~65",
                                // a face-down card turned sideways
                                "lc~66~back:extras", "fc~66~1", "vh~66~1", "mv~66~4000:500",
                                "m2~66~0:3",
                                // a card that comes and goes again, freeing its zone
                                "lc~67~Ember Drake:tst", "m2~67~1:3", "rc~67",
                                // questions and a change of control need more than the table
                                "si~65", "co~65:1"};

    // 17 bodies and 15 applied: only "si" and "co" are not counted.
    EXPECT_EQ(applyMessages(t.model, bodies), 15);

    const CardRecord &wolf = t.entry(65);
    EXPECT_EQ(wolf.name, "Storm Wolf");
    EXPECT_FALSE(wolf.controlled || wolf.faceDown || wolf.horizontal);
    // Two "ac" and one "r2" leave one counter.
    EXPECT_EQ(std::tie(wolf.row, wolf.column, wolf.counters), std::make_tuple(1, 2, 1));
    const TableSlot &wolfSlot = t.table.slot(65);
    EXPECT_TRUE(wolfSlot.visible && wolfSlot.nameVisible && wolfSlot.counterVisible);
    EXPECT_EQ(wolfSlot.rect,
              QRect(2000, 3000, TableGeometry::CardWidth, TableGeometry::CardHeight));
    EXPECT_EQ(wolfSlot.nameCaption, "Storm Wolf");
    EXPECT_EQ(wolfSlot.counterCaption, "Counters: 1");
    EXPECT_EQ(wolfSlot.borderColor, TableColors::opponentBorder());
    EXPECT_EQ(t.table.ZoneGrid(1, 2), 65);

    const CardRecord &hidden = t.entry(66);
    EXPECT_EQ(hidden.name, CardNames::FaceDown);
    EXPECT_TRUE(hidden.faceDown && hidden.horizontal);
    const TableSlot &hiddenSlot = t.table.slot(66);
    // Horizontal swaps the card's width and height.
    EXPECT_EQ(hiddenSlot.rect,
              QRect(4000, 500, TableGeometry::CardHeight, TableGeometry::CardWidth));
    EXPECT_FALSE(hiddenSlot.nameVisible);
    EXPECT_EQ(t.table.ZoneGrid(0, 3), 66);

    // "rc" unloads the control and frees the zone, whose cell falls below 1.
    EXPECT_FALSE(t.table.ControlExists(67));
    EXPECT_LT(t.table.ZoneGrid(1, 3), 1);
}

TEST(TableFeed, HostileMessagesLeaveTheTableAsItWas)
{
    LoneTable t;
    CardRecord own = t.cards.LoadCardInfo("tst", "Storm Wolf", false);
    own.tableNo = 5;
    own.faceDown = true;
    // This player's own face-down card, number 5, is what the hostile bodies aim at.
    ASSERT_TRUE(applyPutDown(t.model, own, Origin::Own));
    const auto before = snapshot(t.table);

    // Each body is refused, whether for the target's owner, its number, its zone, its value, its
    // form or its code.
    const QStringList bodies = {"fc~5~0",                // turning this player's card face up
                                "rc~5",                  // taking this player's card off the table
                                "lc~0~Storm Wolf:tst",   // the template controls
                                "lc~121~Storm Wolf:tst", // beyond the table
                                "lc~66~",                // no card
                                "mv~121~1:1",
                                "m2~5~9:9",
                                "m2~70~1:1",
                                "fc~5~2",
                                "ac~x",
                                "zz~1",
                                "lc65Storm Wolf",
                                "ii~5~Ember Drake:tst",
                                "co~5:1"};
    // None is applied, and every record, slot face and grid cell matches the earlier snapshot.
    EXPECT_EQ(applyMessages(t.model, bodies), 0);
    EXPECT_EQ(snapshot(t.table), before);
}
