#pragma once

#include <QString>

namespace tavlora {

class AppContext;
struct TablePlay;

// The program's own steps at start-up, shutdown and the two resets, on the core state alone: the
// windows ask their questions and show themselves, then call these.

// Start-up before the window shows: the defaults, the settings, the empty table and the command
// states (see readStartupSettings for a quick start). Returns the "firsttime" setting as read,
// for the first-run notices at the end.
QString startUpState(AppContext &ctx, bool quickStart);

// Shutdown after the user confirmed: the table controls unloaded and, while a duel log file is
// written, its last line "User Terminated Program" with everything still buffered.
void shutDown(AppContext &ctx);

// "Reset Game" after its question: the connection closed, every zone and value back to a fresh
// start without a deck, the table menus closed, the log emptied but for "Game Reset!".
void resetGameState(AppContext &ctx);

// The soft reset after its question: every card back into the deck list, life points 8000 (and
// told), the log emptied, the connection and the opponent's values kept, the deck editor locked.
// Only this player's cards leave the table, on both screens (handBackTable); the opponent's
// stay.
void softResetState(AppContext &ctx);

// A new duel begins (the opponent connection came up), before the deck is shuffled. A table that
// still holds an earlier duel is cleared for it, sending nothing: this player's cards back into
// the pile and the fusion deck, numbered for the half it plays now, the earlier opponent's cards
// gone, both life points 8000, no draws, the first phase, the panels clear, not played alone,
// and one local line. A table that holds nothing of one is left as it is.
void prepareNewDuel(TablePlay &play);

// The two File items: each asks its question and, on Yes, runs its steps and returns true; the
// window then shows the deck editor (locked after a soft reset). No changes nothing.
bool ResetGame(AppContext &ctx);
bool SoftReset(AppContext &ctx);

// The questions and the captions they are asked under.
namespace ResetText {
inline const QString ProgramName = QStringLiteral("Tavlora");
inline const QString ResetConnected =
    QStringLiteral("You are currently playing a game, resetting will disconnect you, Do you want "
                   "to reset?");
inline const QString ResetAlone = QStringLiteral("Are you sure you want to reset?");
inline const QString SoftResetQuestion = QStringLiteral(
    "Do you want to soft reset?\r\nYour deck/hand/graveyard will all be put back into your "
    "deck.\r\nYou`ll be taken to the Deck Maker Window where you may add in Side Deck "
    "cards.\r\nYou`ll remain connected to your opponent.\r\nThe Deck Maker will allow you to "
    "add in cards from your Side Deck, Everything else is locked");
} // namespace ResetText

} // namespace tavlora
