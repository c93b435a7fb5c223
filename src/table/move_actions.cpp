#include "move_actions.h"

#include "table/table_play.h"

namespace tavlora {

// Filled in with the move commands.
void putTableCardInGraveyard(TablePlay &) {}
void returnTableCardToHand(TablePlay &) {}
void removeTableCardFromGame(TablePlay &) {}
void putHandCardInGraveyard(TablePlay &, int) {}
void putHandCardOnTopOfDeck(TablePlay &, int) {}
void removeHandCardFromGame(TablePlay &, int) {}
void SendTableMap(TablePlay &) {}

} // namespace tavlora
