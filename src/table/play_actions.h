#pragma once

#include "cards/card_record.h"
#include "net/protocol.h"
#include "table/table_apply.h"

#include <QString>

namespace tavlora {

struct TablePlay;
class TableState;

// How a hand card goes onto the table.
enum class PlayMode { FaceUp, FaceDown, FaceDownSideways };

// Plays the hand card of that row (from 0) onto the table; nothing for a row that does not
// exist, or for a card that cannot lie on the table (no name, no valid table number): it stays in
// the hand.
void playFromHand(TablePlay &play, int row, PlayMode mode);
// A hand card's drag ("hand " + name) dropped on the table: plays the selected row face up (face
// down with Shift) when the dragged name is that row's card; anything else is ignored.
void dropHandCard(TablePlay &play, int selectedRow, const QString &name, bool faceDown);

// Shows a card on the table under its table number (card.tableNo), through applyPutDown. An own
// card is announced to the opponent ("lc~", "fc~", "mv~", "m2~", "vh~" and the log line); the
// opponent's card (any card while watching) is a mirror, placed where the opponent's next
// messages say. Either way it becomes the active card and shows in the last-card panel. Nothing
// for an empty name or a table number outside 1..120.
void PutCardOnTable(TablePlay &play, CardRecord card, Origin origin);
// The card n just put down becomes the active card and shows in the last-card panel.
void showPutDown(TablePlay &play, int n);

// assignZone, and sends the zone ("m2~").
void AssignZone(TablePlay &play, int n);
// placeInZone, and for an own card sends its place and zone.
void PlaceInZone(TablePlay &play, int n);

} // namespace tavlora
