#pragma once

#include <QString>
#include <QStringList>

namespace tavlora {

class DuelLog;
class Notifier;
struct LocalUser;

namespace ChatLimits {
constexpr int MaxLength = 80;
constexpr int TrimAbove = 4096;
constexpr int KeepFrom = 3071; // 0-based: the first 3071 characters are dropped
} // namespace ChatLimits

// One chat line typed by the local user. Returns true when the line was sent (the input line is
// then cleared); an empty line does nothing, an over-long one is refused with a notice.
bool SendChat(DuelLog &log, const Notifier &notifier, const LocalUser &user, const QString &text);

// A macro: sent whole, no length check, no trimming of the log.
void SendMacro(DuelLog &log, const LocalUser &user, const QStringList &macros, int index);

} // namespace tavlora
