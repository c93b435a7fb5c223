/*
 * Helpers for the draw pile and for a player's own cards. They cover shuffling the undrawn cards,
 * checking for an empty pile before a draw, counting cards drawn, and collecting this player's
 * cards when a duel ends. ShuffleDeck and pileSpent both call CompactDeck first, so that
 * cardsLeft() and entries 1..cardsLeft() describe exactly the live pile.
 */
#include "deck_actions.h"

#include "base/duel_state.h"
#include "base/notifier.h"
#include "base/random_source.h"
#include "table/table_play.h"
#include "table/table_state.h"

#include <limits>

namespace tavlora {

void ShuffleDeck(TableState &table, RandomSource &random)
{
    table.CompactDeck();
    // Fisher-Yates over the live cards 1..cardsLeft(): each order equally likely, in cardsLeft() -
    // 1 draws.
    for (int i = table.cardsLeft(); i >= 2; --i) {
        // j ranges over 1..i inclusive, so the card at i may stay where it is. For example, with
        // three cards i=3 picks among 3 places and i=2 among 2, giving 6 equally likely orders.
        const int j = random.uniform(1, i);
        if (j != i)
            table.DeckCards().swap(i, j);
    }
}

bool pileSpent(TablePlay &play, const QString &outOfCards)
{
    play.table.CompactDeck();
    if (play.table.cardsLeft() > 0)
        return false;
    play.notifier.ShowMessage(QStringLiteral("You have no more cards in your deck"));
    play.logPlayer(outOfCards);
    return true;
}

void countTakenCard(DuelState &duel)
{
    const qint16 drawCount = duel.DrawCount();
    // At 32767 the count stays put rather than wrapping round to a negative value.
    if (drawCount < std::numeric_limits<qint16>::max())
        duel.setDrawCount(qint16(drawCount + 1));
}

OwnCards gatherOwnCards(const TableState &table, bool client)
{
    OwnCards own;
    // The card is taken by value, so the table's entries keep their own state. The copy is reset
    // to how it enters play, and its fusion flag picks the list it goes to.
    const auto take = [&own](CardRecord card) {
        card.faceDown = false;
        card.horizontal = false;
        card.counters = 0;
        card.controlled = false;
        card.row = 0;
        card.column = 0;
        (card.fromFusion ? own.fusion : own.pile).append(card);
    };
    // The pile and the fusion deck are taken whole, with no check of the half.
    for (const Zone *zone : {&table.DeckCards(), &table.FusionCards()})
        for (const CardRecord &card : zone->cards())
            if (isLiveCard(card))
                take(card);
    for (const Zone *zone : {&table.HandCards(), &table.GraveCards()})
        for (const CardRecord &card : zone->cards())
            if (isLiveCard(card) && inHalf(card.tableNo, client))
                take(card);
    // Table cards are scanned by table number. Only numbers whose control exists, is visible and
    // lies in the given half are taken.
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n)
        if (table.ControlExists(n) && table.slot(n).visible && inHalf(n, client) &&
            isLiveCard(table.TableCards()[n]))
            take(table.TableCards()[n]);
    return own;
}

} // namespace tavlora
