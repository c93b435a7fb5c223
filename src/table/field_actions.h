#pragma once

#include "table/table_turn.h"

#include <QPoint>
#include <QString>

namespace tavlora {

struct TablePlay;

// What the player does with a card on the table: the mouse (press, drag, release), the card menu
// and its commands. Commands act on ActiveCard and, except the attack announcements and the
// change of control, only on a card this player controls.

// Where the cursor holds a dragged card: the card's top-left lies this far above and to the left
// of the cursor, in table twips.
inline constexpr QPoint DragGrip{530, 840};

// A press on the table card n (any button): makes it the active card, shows its name, brings it
// to the front and asks its owner for an unseen card's name. Holds the card (TableState::cardHeld)
// until the next move or release; the view scrolls a long name meanwhile (scrollingName).
void pressCard(TablePlay &play, int n);
// A name of more than 9 characters of a card that is not face down scrolls while the card is
// held; this is the text the caption starts from (" " + name), or empty when it does not scroll.
QString scrollingName(const TablePlay &play, int n);
// The caption of a scrolling name after that many steps: the text turned left by one character a
// step (the first character moves to the end), cut to 9 characters.
QString scrolledCaption(const QString &text, int step);
// A move with the left button over the held card n, the cursor at this twip of a screen that shows
// the table as `turn` says: the card follows the cursor there. Returns true when the card was
// dropped on the hand list (left of the table's bottom corner) and went back to the hand.
bool dragCard(TablePlay &play, int n, QPoint cursorTwips, const TableTurn &turn = {});
// A move without the left button over card n: makes it the active card and ends a hold.
void hoverCard(TablePlay &play, int n);
// The release of card n: keeps it on the table, snaps it to the rows and columns and sends "mv~".
// The card keeps its zone (row, column, zone grid) whatever its place. A card this player does not
// control is only made the active card: it stays where it lies.
void releaseCard(TablePlay &play, int n);
// Where a card released with its top-left here comes to lie: inside the table, on a row's top
// when it is within 300 twips of the row, on a column's left when within 300 of it.
QPoint releasedPlace(QPoint topLeft);
// The mouse over the empty table: no active card.
void hoverEmptyTable(TablePlay &play);

// Sets the visibility and captions of the CardInPlay menu's items for card n through the command
// states.
void prepareCardInPlayMenu(TablePlay &play, int n);

void FlipCardOver(TablePlay &play);
void TurnCardHorizontal(TablePlay &play);
void AddCounter(TablePlay &play);
void RemoveCounter(TablePlay &play);
void ChangeOwnership(TablePlay &play);

// A soft reset is this player's own. Before it, every card on the table goes back to its owner on
// both screens: this player's cards leave the table (taken back first where the opponent holds
// them: "co~T:1", then "rc~T"), and the opponent's cards this player holds are given back
// ("co~T:0") and stay. Returns the table numbers that stay: the opponent's cards.
QList<int> handBackTable(TablePlay &play);
// Attack announcements: the opponent's life points, or the opponent's monster in column 1..5.
void AttackLP(TablePlay &play);
void attackSlot(TablePlay &play, int column);

} // namespace tavlora
