#include "hand_actions.h"

#include "table/table_play.h"

namespace tavlora {

// Filled in with the hand and pile commands.
void drawCommand(TablePlay &, bool) {}
void DrawCard(TablePlay &, bool) {}
void shuffleCommand(TablePlay &) {}
void discardAtRandom(TablePlay &) {}
void lookAtZone(TablePlay &, ZoneToView) {}
void searchOppGraveyard(TablePlay &) {}
void viewTopCards(TablePlay &) {}
void showHand(TablePlay &) {}

} // namespace tavlora
