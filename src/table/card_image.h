#pragma once

#include "cards/card_record.h"

#include <QString>

namespace tavlora {

class TableState;

// Draws the picture of the table card record.tableNo from its entry in TableCards into its slot,
// with the card pictures of the program folder programDir. Does nothing for a record without a
// name or a table number whose controls are not loaded.
void CardImagePath(TableState &table, const QString &programDir, const CardRecord &record);

} // namespace tavlora
