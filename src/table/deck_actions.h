#pragma once

#include "cards/card_record.h"

#include <QString>
#include <QVector>

namespace tavlora {

class DuelState;
class RandomSource;
class TableState;
struct TablePlay;

// Mixes the undrawn part of the draw pile: CompactDeck first, then a Fisher-Yates shuffle of
// entries 1..cardsLeft(), so every order is equally likely. "DRAWN" entries stay behind the pile;
// an empty pile or a single card is left as it is. Writes no log line.
void ShuffleDeck(TableState &table, RandomSource &random);

// Before a card is taken from the draw pile: CompactDeck, then whether the pile holds no card.
// A spent pile is told ("You have no more cards in your deck") and logged as the player's name
// followed by outOfCards. The pile's own count decides, not DrawCount: cards put back on the
// pile and cards taken through the viewer keep the two apart.
bool pileSpent(TablePlay &play, const QString &outOfCards);
// A card was taken from the draw pile: DrawCount counts it, stopping at its largest value. Only
// cards taken count, so an attempt on a spent pile leaves the count as it was.
void countTakenCard(DuelState &duel);

// This player's cards an ended duel left, for the next: the live cards of the pile and of the
// fusion deck (already numbered for the new duel's half, so all of them) and the cards of the
// half it played then (`client`: the client's) in the hand, the graveyard and on the table, each
// as it was taken into play (face up, upright, no counters, held by nobody, in no zone); the
// fusion cards apart. The other player's cards are not among them. Cards removed from the game,
// or left with the other player, are in no zone here and do not come back.
struct OwnCards {
    QVector<CardRecord> pile;
    QVector<CardRecord> fusion;
};
OwnCards gatherOwnCards(const TableState &table, bool client);

} // namespace tavlora
