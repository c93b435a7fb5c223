/*
 * Puts the local user's typed chat lines and macro texts into the duel log, stores the nine macros
 * in settings and as menu captions, and places the undocked chat window's controls for its inner
 * size.
 */
#include "chat_input.h"

#include "base/command_names.h"
#include "base/commands.h"
#include "base/local_user.h"
#include "base/notifier.h"
#include "base/settings.h"
#include "chat/duel_log.h"

#include <algorithm>

namespace tavlora {

bool SendChat(DuelLog &log, const Notifier &notifier, const LocalUser &user, const QString &text)
{
    if (text.isEmpty())
        return false;
    if (text.size() > ChatLimits::MaxLength) {
        notifier.ShowMessage(QStringLiteral("That message is too long, under 70 letters please."));
        return false;
    }
    // The log is trimmed before the new line goes in. A log over 4096 characters, with line ends
    // counted as CR LF, keeps only what follows position 3071, so 5000 characters leave 1929.
    if (log.plainText().size() > ChatLimits::TrimAbove)
        log.keepPlainTextFrom(ChatLimits::KeepFrom);
    log.AddToLog(text, user.UserName, true);
    return true;
}

void SendMacro(DuelLog &log, const LocalUser &user, const QStringList &macros, int index)
{
    if (index < 0 || index >= macros.size())
        return;
    log.AddToLog(macros[index], user.UserName, true);
}

void setMacroCaptions(Commands &commands, const QStringList &macros)
{
    for (int i = 0; i < ChatLimits::MacroCount; ++i)
        commands.setCaption(cmd::macroItem(i + 1), macros.value(i));
}

void saveMacros(const Settings &settings, Commands &commands, QStringList &macros,
                const QStringList &texts)
{
    // Missing texts become empty macros, and texts after the ninth are ignored.
    macros.resize(ChatLimits::MacroCount);
    for (int i = 0; i < ChatLimits::MacroCount; ++i) {
        macros[i] = texts.value(i);
        settings.WriteSetting(QStringLiteral("slot%1").arg(i + 1), macros[i]);
    }
    setMacroCaptions(commands, macros);
}

ChatWindowLayout chatWindowLayout(QSize inner)
{
    const int w = inner.width();
    const int h = inner.height();
    const auto size = [](int value) { return std::max(0, value); };
    // Only the three sizes are clamped, and positions can go negative. A window 500 twips wide
    // gives chatsendLeft -335 but chattextWidth 0.
    return {size(w - 100), size(h - 890), w - 835, h - 820, size(w - 825), h - 890};
}

} // namespace tavlora
