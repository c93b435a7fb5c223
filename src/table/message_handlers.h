#pragma once

namespace tavlora {

class Dispatcher;
struct TablePlay;

// Registers the handlers of the opponent's table messages: "lc" (a card put down), "fc" (face),
// "vh" (side), "mv" (place), "m2" (zone), "rc" (a card leaves the table), "ac" and "r2"
// (counters), "co" (control), "si" and "ii" (a card's identity asked and told), "dg" (the table
// map, accepted and ignored), "nl" (life points) and "cp" (phase).
//
// Every field is checked before anything changes: a table number must read as a whole number
// within 0..120 (its controls are created on demand), places and zones as whole numbers that fit,
// flags as "0" or "1", card names as plain text and set codes as letters and digits (anything
// else is a "bad card", never a path). A message that fails a check is ignored without a word.
//
// "si" is answered only for a card of this player's on the table that is face up, or that the
// opponent controls now and so may look at; the identity of a face-down card this player holds,
// or of anything not on the table, never leaves the program.
void registerTableHandlers(Dispatcher &dispatcher, TablePlay &play);

// Whether "si" for table number n may be answered with the card's name and set.
bool mayRevealTableCard(const TablePlay &play, int n);

} // namespace tavlora
