#include "chat_input.h"

#include "base/local_user.h"
#include "base/notifier.h"
#include "chat/duel_log.h"

namespace tavlora {

bool SendChat(DuelLog &log, const Notifier &notifier, const LocalUser &user, const QString &text)
{
    if (text.isEmpty())
        return false;
    if (text.size() > ChatLimits::MaxLength) {
        notifier.ShowMessage(QStringLiteral("That message is too long, under 70 letters please."));
        return false;
    }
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

} // namespace tavlora
