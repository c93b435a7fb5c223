#include "card_image.h"

#include "cards/card_picture.h"
#include "table/table_state.h"

namespace tavlora {

void CardImagePath(TableState &table, const QString &programDir, const CardRecord &record)
{
    const int n = record.tableNo;
    if (record.name.isEmpty() || !table.ControlExists(n) || !table.TableCards().contains(n))
        return;
    const CardRecord &entry = table.TableCards()[n];
    const TableSlot &slot = table.slot(n);
    const bool sideways = entry.horizontal || slot.rect.width() > slot.rect.height();
    const QImage picture = table.pictures().compose(programDir, entry, sideways, slot.picture);
    table.updateSlot(n, [&picture](TableSlot &s) { s.picture = picture; });
}

} // namespace tavlora
