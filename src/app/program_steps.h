#pragma once

#include <QString>

namespace tavlora {

class AppContext;

// The program's own steps at start-up, shutdown and the two resets, on the core state alone: the
// windows ask their questions and show themselves, then call these.

// Start-up before the window shows: the defaults, the settings, the empty table and the command
// states. Returns the "firsttime" setting as read, for the first-run notices at the end.
QString startUpState(AppContext &ctx);

// Shutdown after the user confirmed: the table controls unloaded and, while a duel log file is
// written, its last line "User Terminated Program" with everything still buffered.
void shutDown(AppContext &ctx);

// "Reset Game" after its question: the connection closed, every zone and value back to a fresh
// start without a deck, the table menus closed, the log emptied but for "Game Reset!".
void resetGameState(AppContext &ctx);

// The soft reset after its question: every card back into the deck list, life points 8000 (and
// told), the log emptied, the connection and the opponent's values kept, the deck editor locked.
void softResetState(AppContext &ctx);

} // namespace tavlora
