#pragma once

#include <QString>

namespace tavlora {

class AppContext;

namespace StartupText {
inline const QString SetUsername =
    QStringLiteral("Make sure you goto Menu|Settings to set your username");
inline const QString FirstTime = QStringLiteral(
    "Ah! This seems to be your first time. Im going to open up a webpage that may help you.");
inline const QString PleaseRead = QStringLiteral("Please READ everything! =)");
inline const QString QuitQuestion = QStringLiteral("Are you sure you wanna quit??");
} // namespace StartupText

// The opacity of the undocked chat window from the "chattrans" setting: a whole number above 1
// (at most 255), else 200.
quint8 chatAlphaFrom(const QString &chattrans);

// The default text of macro slot 1..9.
QString defaultMacro(int slot);

// A quick start is started from the command line to listen, connect or watch: start-up shows
// nothing that waits for the user.

// The settings part of start-up: chattrans and lang, the nine macros, the user name (with the
// notice when none is set, not on a quick start) and the wallpaper, defaults written back. Returns
// the "firsttime" value as read, for the first-run notices at the end of start-up.
QString readStartupSettings(AppContext &ctx, bool quickStart);

// The four welcome lines of the log.
void writeWelcomeLines(AppContext &ctx);

enum class AfterStart { Nothing, UpdateWindow, DeckEditor };
// The daily update check: decides whether the update window or the deck editor opens, writing
// "updateday" as needed. A quick start skips the check and goes straight to its duel: neither.
AfterStart dailyUpdateCheck(AppContext &ctx, bool quickStart);

// The first-run notices and help page when "firsttime" was empty; then firsttime = "no". A quick
// start shows none of them and leaves "firsttime" alone.
void firstRunNotices(AppContext &ctx, const QString &firsttime, bool quickStart);

// The default duel log file name for the start time.
QString startupDuelLogName(AppContext &ctx);

} // namespace tavlora
