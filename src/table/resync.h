#pragma once

#include <QStringList>

namespace tavlora {

class Dispatcher;
class TableState;
struct TablePlay;

// The table messages that describe card n as it lies on this table, to a side that holds nothing
// of it: put down, place, zone, face, side and counters. A face-down card is put down as a back,
// so its name never leaves the program. Nothing for a number with no card on the table.
QStringList describeTableCard(const TableState &table, int n);
// Every card on this table so described, by table number: what a new watcher is sent.
QStringList describeTable(const TableState &table);

// After the link to the opponent came back, describes this player's own cards afresh, whatever
// was lost in flight: ResyncBegin, every card this player controls, its life points, its phase
// when it was the last to announce one, then ResyncEnd with the cards it takes the opponent to
// hold. The opponent's watcher follows it too.
void sendResync(TablePlay &play);

// Takes every card off this table, silently: a watcher that called its duellist again learns
// the table afresh.
void forgetTableCards(TablePlay &play);

// The receiving side of a resync: "zy~" forgets every card of the sender's on this table,
// silently (the table messages that follow lay them down again as they are now); "zz~" ends it.
// A watcher, which cannot tell whose a card is, forgets nothing there: once the other side's
// resync is in, a duellist sends its own watcher "zt~" and the whole table, on which the watcher
// forgets everything and lays it all down afresh. When both duellists claim the last phase, the
// client's stands: it shows it again and tells it once more.
// A card both duellists claimed, or neither did (a change of control lost with the link), goes
// to the one whose deck it came from: that side takes it back at "zz~" and describes it again.
// A card the sender takes this side to hold but which left this table is taken off the
// sender's too.
void registerResyncHandlers(Dispatcher &dispatcher, TablePlay &play);

} // namespace tavlora
