#pragma once

#include "cards/card_record.h"

#include <QString>

namespace tavlora {

class TableState;
struct TableSlot;

// Draws the picture of the table card record.tableNo from its entry in TableCards into its slot,
// with the card pictures of the program folder programDir. Does nothing for a record without a
// name or a table number whose controls are not loaded.
void CardImagePath(TableState &table, const QString &programDir, const CardRecord &record);

// Sets the parts of the table card n's slot that follow from its entry in TableCards and its
// control, in one slot change so the views repaint it once: the name caption and whether it shows
// (not while face down), the border (this player's card or the opponent's), the back colour by
// kind, the seen-by-opponent ring (kept only while the card lies face down) and, with
// drawPicture, the picture. Composing a picture reads the card's image files, so a caller that
// knows it cannot have changed keeps the old one. Nothing for a number whose controls are not
// loaded.
void refreshSlotLook(TableState &table, const QString &programDir, int n, bool drawPicture = true);

// The same for a card that lands on the table, which also shows it (picture and border). A card
// known here only as "Face Down Card" has a white back until its face or name is told; a
// non-empty shownName is the caption's name in place of the entry's (a mirror the set files here
// do not know goes by the opponent's name for it).
void showLandedCard(TableState &table, const QString &programDir, int n,
                    const QString &shownName = {});

} // namespace tavlora
