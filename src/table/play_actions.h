#pragma once

#include "cards/card_record.h"

namespace tavlora {

struct TablePlay;

// How a hand card goes onto the table.
enum class PlayMode { FaceUp, FaceDown, FaceDownSideways };

// Plays the hand card of that row (from 0) onto the table; nothing for a row that does not
// exist.
void playFromHand(TablePlay &play, int row, PlayMode mode);

// Shows a card on the table under its table number (card.tableNo). An own card is announced to
// the opponent ("lc~", "fc~", "mv~", "m2~", "vh~" and the log line); a remote card (the
// opponent's, or any card while watching: remote is set then) is a mirror, reloaded from its set
// and placed where the opponent's next messages say. Nothing for an empty name or a table number
// outside 0..120.
void PutCardOnTable(TablePlay &play, CardRecord card, bool &remote);

// Chooses the zone (row and column) of the table card n on this player's side, marks the zone
// grid and sends "m2~".
void AssignZone(TablePlay &play, int n);
// Moves the controls of the table card n to its zone (staggered onto the 500-twip lattice when
// another card lies exactly there) and, for an own card, sends its place.
void PlaceInZone(TablePlay &play, int n);

// The "mv~" number text: the decimal form of a single-precision number ("100", "1234.5").
QString twipText(double value);

} // namespace tavlora
