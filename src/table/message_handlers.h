#pragma once

namespace tavlora {

// "si" and "sg" are each answered at most this many times a second; an honest peer never asks so
// often, and the rest are dropped without a word.
constexpr int MaxAnswersPerSecond = 20;

class CardViewer;
class Clock;
class Dispatcher;
struct TablePlay;

// Registers the handlers of the opponent's table messages: "lc" (a card put down), "fc" (face),
// "vh" (side), "mv" (place), "m2" (zone), "rc" (a card leaves the table), "ac" and "r2"
// (counters), "co" (control), "si" and "ii" (a card's identity asked and told), "dg" (the table
// map, accepted and ignored), "nl" (life points), "cp" (phase), "sr" (the opponent soft reset:
// its cards leave this player's zones, and its cards this player holds leave the table), and
// "zy" and "zz" (the bounds of a resync, see registerResyncHandlers).
//
// Every field is checked before anything changes: a table number must read as a whole number
// within 0..120 (its controls are created on demand), places and zones as whole numbers that fit,
// flags as "0" or "1", card names as plain text and set codes as letters and digits (anything
// else is a "bad card", never a path). A message that fails a check is ignored without a word.
//
// "si" is answered only for a card on the table that is face up, or that the opponent controls
// and so may look at (one given away, whichever half its number is on); the identity of a
// face-down card this player holds, or of anything not on the table, never leaves the program,
// and a watcher answers nothing. "ii" names a card the opponent controls, or one this player
// holds without knowing it (taken over face down); it never renames a card this player holds and
// knows. A face-down card of this player's that the opponent takes, or is told the name of, keeps
// a mark on the table (TableSlot::seenByOpponent), and its taking is written to this player's log
// (not sent): the opponent never learns a hidden card unnoticed. "si" is answered at most
// MaxAnswersPerSecond times a second of the clock.
void registerTableHandlers(Dispatcher &dispatcher, TablePlay &play, const Clock &clock);

// Registers the graveyard exchange and the chat line: "sg" (the opponent asks for this player's
// graveyard, answered with "rg"), "rg" (the opponent's graveyard, shown in the viewer) and "ch"
// (a chat line, written to the log under its speaker and not sent back). Entries of "rg" that
// are no plain-text name with a valid set code are left out, never shown or looked up as files.
// "sg" is answered at most MaxAnswersPerSecond times a second of the clock.
void registerExchangeHandlers(Dispatcher &dispatcher, TablePlay &play, CardViewer &viewer,
                              const Clock &clock);

// Whether "si" for table number n may be answered with the card's name and set.
bool mayRevealTableCard(const TablePlay &play, int n);
// Whether "ii" for table number n may name the card.
bool mayLearnTableCard(const TablePlay &play, int n);

} // namespace tavlora
