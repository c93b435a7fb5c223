#include "deck_actions.h"

#include "base/random_source.h"
#include "table/table_state.h"

namespace tavlora {

void ShuffleDeck(TableState &table, RandomSource &random)
{
    table.CompactDeck();
    // Fisher-Yates over the live cards 1..CardsLeft: each order equally likely, in CardsLeft - 1
    // draws.
    for (int i = table.CardsLeft; i >= 2; --i) {
        const int j = random.uniform(1, i);
        if (j != i)
            table.DeckCards().swap(i, j);
    }
}

} // namespace tavlora
