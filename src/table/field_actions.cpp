#include "field_actions.h"

#include "table/table_play.h"

#include <QString>

namespace tavlora {

// Filled in with the field commands.
void pressCard(TablePlay &, int) {}
QString scrollingName(const TablePlay &, int)
{
    return {};
}
bool dragCard(TablePlay &, int, QPoint)
{
    return false;
}
void hoverCard(TablePlay &, int) {}
void releaseCard(TablePlay &, int) {}
void hoverEmptyTable(TablePlay &) {}
void prepareCardInPlayMenu(TablePlay &, int) {}
void FlipCardOver(TablePlay &) {}
void TurnCardHorizontal(TablePlay &) {}
void AddCounter(TablePlay &) {}
void RemoveCounter(TablePlay &) {}
void ChangeOwnership(TablePlay &) {}
void AttackLP(TablePlay &) {}
void attackSlot(TablePlay &, int) {}

} // namespace tavlora
