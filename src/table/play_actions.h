#pragma once

#include "cards/card_record.h"
#include "net/protocol.h"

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

// Shows a card on the table under its table number (card.tableNo). An own card is announced to
// the opponent ("lc~", "fc~", "mv~", "m2~", "vh~" and the log line); a remote card (the
// opponent's, or any card while watching: remote is set then) is a mirror, reloaded from its set
// and placed where the opponent's next messages say. Nothing for an empty name or a table number
// outside 1..120.
void PutCardOnTable(TablePlay &play, CardRecord card, bool &remote);

// Chooses the zone (row and column) of the table card n on this player's side, marks the zone
// grid and sends "m2~".
void AssignZone(TablePlay &play, int n);
// Moves the controls of the table card n to its zone (staggered onto the 500-twip lattice when
// another card lies exactly there) and, for an own card, sends its place.
void PlaceInZone(TablePlay &play, int n);
// Frees the zone grid cell at the table card n's row and column, when that cell is n's: a card
// that found its row full shares another card's cell and must not free it.
void FreeZone(TableState &table, int n);

} // namespace tavlora
