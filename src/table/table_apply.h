#pragma once

#include "cards/card_record.h"
#include "net/protocol.h"

#include <QPoint>
#include <QString>

namespace tavlora {

class CardDatabase;
class RandomSource;
class TableState;

// Whose card a table change is about: this player's own, or the opponent's (every card on a
// watcher's table is one).
enum class Origin { Own, Opponent };

// What a change of the table takes: the zones and slots, where card records come from (a mirror
// is rebuilt from the set files), the program folder (card pictures), the dice that stagger a
// card landing exactly on another, and the half this player sits on (the client's zones are rows
// 0 and 1).
struct TableModel {
    TableState &table;
    const CardDatabase &cards;
    QString programDir;
    RandomSource &random;
    bool clientSide;
};

// Where a card lands before its zone is known, unless its controls already show somewhere.
constexpr QPoint NewCardPlace{100, 100};

// Whether a card may lie on the table: it has a name and a table number within 1..120.
bool canLieOnTable(const CardRecord &card);

// A name and set code as a card could have them: plain text, and letters and digits.
bool isCardName(const QString &name, const QString &set);
// A card's name and set as the opponent sent them: the face-down placeholder, or a plain-text
// name and a valid set code; anything else is a bad card.
CardRecord namedCard(const QString &name, const QString &set);

// Chooses the zone (row and column) of the table card n on this player's side and marks it in the
// zone grid. A full row leaves the column the card carries; a field card lies at the outer end of
// the monster row, which is no grid zone.
void assignZone(TableModel &model, int n);
// Moves the controls of the table card n to its zone, staggered onto the 500-twip lattice when
// another card lies exactly there.
void placeInZone(TableModel &model, int n);

// The changes one message makes to the table, whether this player made the move or the opponent
// did and sent it. The own actions send the message; the received one passes the checks here
// first. Each returns whether the table changed.
//
// A card lands on the table under card.tableNo, in its zone, on its side, shown. An own card is
// controlled here, has no counters and gets a zone on this player's side; an opponent's card is
// the mirror its name and set give (the placeholder name turns into "Face Down Card"), rebuilt
// from the set files: its face, zone and counters come with the opponent's next messages.
bool applyPutDown(TableModel &model, CardRecord card, Origin origin);
// The opponent's "lc": the card its name and set give. Without a name there is no card and the
// slot stays as it was: a duellist describing its table to a new watcher may send every number,
// the unused ones without a name.
bool applyPutDown(TableModel &model, const wire::PutDown &m);
// Only the controller turns a card over: the opponent's message for a card held here is refused.
bool applyFace(TableModel &model, const wire::Face &m, Origin origin);
bool applySide(TableModel &model, const wire::Side &m);
bool applyPlace(TableModel &model, const wire::Place &m);
// The opponent only marks cells for cards on the table: one cell for each card at most, and
// only a free normal zone.
bool applyZone(TableModel &model, const wire::ZoneCell &m);
// The opponent only takes its own cards off the table, never one held here.
bool applyRemoveCard(TableModel &model, const wire::RemoveCard &m);
bool applyAddCounter(TableModel &model, const wire::AddCounter &m);
bool applyRemoveCounter(TableModel &model, const wire::RemoveCounter &m);

// Frees the zone grid cell at the table card n's row and column, when that cell is n's: a card
// that found its row full shares another card's cell and must not free it.
void FreeZone(TableState &table, int n);

} // namespace tavlora
