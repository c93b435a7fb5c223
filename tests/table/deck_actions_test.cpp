/*
 * Checks ShuffleDeck on the deck pile. Only the live cards are reordered, and they end in the
 * first entries. Each record keeps its table number, a fixed seed fixes the order, and each order
 * of three cards comes up about equally often.
 */
#include "base/random_source.h"
#include "support/test_support.h"
#include "table/deck_actions.h"
#include "table/table_state.h"

#include <gtest/gtest.h>

#include <map>

using namespace tavlora;
using tavlora::test::cardNamed;
using tavlora::test::pileNames;

namespace {

// A pile of the given names in entries 1.., as the zones hold it.
void setPile(TableState &table, const QStringList &names)
{
    // Table numbers run from 1 in name order, so names[tableNo - 1] recovers a card's name after
    // the shuffle.
    QVector<CardRecord> pile;
    for (int i = 0; i < names.size(); ++i)
        pile.append(cardNamed(names[i], i + 1));
    table.DeckCards().assign(pile);
}

} // namespace

TEST(ShuffleDeck, MixesOnlyTheUndrawnCardsAndKeepsThemWhole)
{
    const QStringList names{"A", "DRAWN", "B", "C", "", "D", "E", "F", "DRAWN", "G", "H"};
    TableState table;
    setPile(table, names);
    MtRandomSource random(7);
    ShuffleDeck(table, random);

    // Two DRAWN names and one blank name leave 8 of the 11 cards live. The last three entries then
    // read DRAWN, the blank one included.
    EXPECT_EQ(table.cardsLeft(), 8);
    QStringList live = pileNames(table).mid(0, 8);
    EXPECT_EQ(pileNames(table).mid(8), QStringList(3, "DRAWN"));
    // This holds for seed 7. For another seed, an unchanged order of eight cards has a 1 in 40320
    // chance.
    EXPECT_NE(live, QStringList({"A", "B", "C", "D", "E", "F", "G", "H"}));
    live.sort();
    EXPECT_EQ(live, QStringList({"A", "B", "C", "D", "E", "F", "G", "H"}));
    for (qsizetype i = 1; i <= 8; ++i) // each record moved whole, with its table number
        EXPECT_EQ(names[table.DeckCards()[i].tableNo - 1], table.DeckCards()[i].name);

    // The same seed gives the same order.
    TableState again;
    setPile(again, names);
    MtRandomSource sameSeed(7);
    ShuffleDeck(again, sameSeed);
    EXPECT_EQ(pileNames(again), pileNames(table));
}

TEST(ShuffleDeck, EmptyAndSingleCardPiles)
{
    MtRandomSource random(1);
    for (const QStringList &names : {QStringList{}, QStringList{"DRAWN", "DRAWN"},
                                     QStringList{"DRAWN", "A"}, QStringList{"A"}}) {
        TableState table;
        setPile(table, names);
        ShuffleDeck(table, random);
        EXPECT_EQ(table.cardsLeft(), names.count(u"A"));
        // The {"DRAWN", "A"} pile shows a lone live card moving forward to entry 1.
        if (names.contains("A")) {
            EXPECT_EQ(table.DeckCards()[1].name, QStringLiteral("A"));
        }
    }
    TableState fresh; // before any deck: 60 empty entries
    ShuffleDeck(fresh, random);
    EXPECT_EQ(fresh.cardsLeft(), 0);
}

TEST(ShuffleDeck, EveryOrderIsEquallyLikely)
{
    MtRandomSource random(2024);
    std::map<QString, int> seen;
    const int rounds = 12000; // 2000 per order; a plain swap-with-any shuffle is off by 220
    for (int i = 0; i < rounds; ++i) {
        TableState table;
        setPile(table, {"A", "B", "C"});
        ShuffleDeck(table, random);
        ++seen[pileNames(table).join(QString())];
    }
    // All six orders must appear. 2000 per order has a standard deviation near 41, so ±150 allows
    // about 3.7 of them. The skewed 5/27 and 4/27 shares, about 2222 and 1778, fall outside that
    // band.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto &[order, count] : seen) {
        EXPECT_GT(count, 1850) << order.toStdString();
        EXPECT_LT(count, 2150) << order.toStdString();
    }
}
