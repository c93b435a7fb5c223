#include "deck_actions.h"

#include "app/app_context.h"
#include "table/random_source.h"
#include "table/table_state.h"

#include <utility>

namespace tavlora {

void ShuffleDeck(TableState &table, RandomSource &random)
{
    table.CompactDeck();
    // Fisher-Yates over the live cards 1..CardsLeft: each order equally likely, in CardsLeft - 1
    // draws.
    for (int i = table.CardsLeft; i >= 2; --i) {
        const int j = random.uniform(1, i);
        if (j != i)
            std::swap(table.DeckCards[i], table.DeckCards[j]);
    }
}

void ShuffleDeck(AppContext &ctx)
{
    ShuffleDeck(ctx.table, ctx.random());
}

} // namespace tavlora
