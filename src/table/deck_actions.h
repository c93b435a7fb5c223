#pragma once

namespace tavlora {

class RandomSource;
class TableState;

// Mixes the undrawn part of the draw pile: CompactDeck first, then a Fisher-Yates shuffle of
// entries 1..CardsLeft, so every order is equally likely. "DRAWN" entries stay behind the pile;
// an empty pile or a single card is left as it is. Writes no log line.
void ShuffleDeck(TableState &table, RandomSource &random);

} // namespace tavlora
