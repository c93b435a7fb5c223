#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace tavlora {

class Commands;
class DuelLog;
class Notifier;
class Settings;
struct LocalUser;

namespace ChatLimits {
constexpr int MaxLength = 80;
constexpr int TrimAbove = 4096;
constexpr int KeepFrom = 3071; // 0-based: the first 3071 characters are dropped
constexpr int MacroCount = 9;
} // namespace ChatLimits

// One chat line typed by the local user. Returns true when the line was sent (the input line is
// then cleared); an empty line does nothing, an over-long one is refused with a notice.
bool SendChat(DuelLog &log, const Notifier &notifier, const LocalUser &user, const QString &text);

// A macro: sent whole, no length check, no trimming of the log.
void SendMacro(DuelLog &log, const LocalUser &user, const QStringList &macros, int index);

// The nine macros become the captions of the menu items Macro1..Macro9.
void setMacroCaptions(Commands &commands, const QStringList &macros);

// The macro editor's save: the texts become the macros, are written to slot1..slot9 and become
// the menu captions.
void saveMacros(const Settings &settings, Commands &commands, QStringList &macros,
                const QStringList &texts);

// Where the undocked chat window puts its controls for its inner size, in twips. The log and the
// input line sit at the left edge, the log at the top; sizes that come out negative are 0.
struct ChatWindowLayout {
    int logWidth = 0;
    int logHeight = 0;
    int chatsendLeft = 0;
    int chatsendTop = 0;
    int chattextWidth = 0;
    int chattextTop = 0;
};
ChatWindowLayout chatWindowLayout(QSize innerTwips);

} // namespace tavlora
