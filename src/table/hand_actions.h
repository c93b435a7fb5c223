#pragma once

namespace tavlora {

struct TablePlay;

// The draw pile and the hand, other than playing cards: drawing, shuffling, discarding at
// random, looking at a zone, looking at the top of the pile and announcing the hand. Each writes
// its log line (kind "Game", sent to the opponent). Rows are the hand list's rows, from 0.

// Draw and Draw and Show: marks PlayedAlone when not connected, then DrawCard.
void drawCommand(TablePlay &play, bool show);
// The draw itself: one card from the top of the pile into the hand, or the refusal.
void DrawCard(TablePlay &play, bool show);
// ShuffleDeck and its log line.
void shuffleCommand(TablePlay &play);
// A random hand card into the graveyard; asks the hand list to select the row first
// (TableRequests::handRowSelectionRequested).
void discardAtRandom(TablePlay &play);

// The zones the viewer can be opened on by the player's own commands.
enum class ZoneToView { Deck, Fusion, Graveyard };
// Closes the viewer if it shows (with its closing lines), sets the table's view mode to
// the zone, logs, and asks for the viewer (TableRequests::viewerRequested).
void lookAtZone(TablePlay &play, ZoneToView zone);
// Asks the opponent for its graveyard ("sg~x"), or says that it needs a connection.
void searchOppGraveyard(TablePlay &play);
// Asks how many cards and shows the viewer on the top of the pile ("ViewTop " + answer); an
// open viewer is not closed first.
void viewTopCards(TablePlay &play);
// Announces the hand in the log, three card references a line.
void showHand(TablePlay &play);

} // namespace tavlora
