#pragma once

namespace tavlora {

class Zone;
struct TablePlay;

// Moving a card out of the table (the active card, one this player controls) or out of the hand
// (the row, from 0) into another zone. Each writes its log line; a card that leaves the table is
// announced by "rc~" and the table map.

void putTableCardInGraveyard(TablePlay &play);
// Also what dropping a dragged card on the hand list does.
void returnTableCardToHand(TablePlay &play);
// Asks first; No changes nothing.
void removeTableCardFromGame(TablePlay &play);

void putHandCardInGraveyard(TablePlay &play, int row);
void putHandCardOnTopOfDeck(TablePlay &play, int row);
// Asks first; No changes nothing.
void removeHandCardFromGame(TablePlay &play, int row);

// Whether the zone can take one more card. When it cannot, the player is told ("That zone is
// full.") and the move must not begin: nothing is logged, sent or changed, so no card is lost.
bool roomFor(const TablePlay &play, const Zone &zone);

// "dg~" and one character per table number of this player's half (1..59 for the host, 61..119
// for the client): "1" where the number's controls are loaded.
void SendTableMap(TablePlay &play);

} // namespace tavlora
