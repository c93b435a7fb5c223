#include "play_actions.h"

#include "table/table_play.h"

namespace tavlora {

// Filled in with the play commands.
void playFromHand(TablePlay &, int, PlayMode) {}
void PutCardOnTable(TablePlay &, CardRecord, bool &) {}
void AssignZone(TablePlay &, int) {}
void PlaceInZone(TablePlay &, int) {}
QString twipText(double value)
{
    return QString::number(float(value));
}

} // namespace tavlora
