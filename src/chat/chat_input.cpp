#include "chat_input.h"

#include "app/app_context.h"

namespace tavlora {

bool SendChat(AppContext &ctx, const QString &text)
{
    if (text.isEmpty())
        return false;
    if (text.size() > ChatLimits::MaxLength) {
        ctx.ShowMessage(QStringLiteral("That message is too long, under 70 letters please."));
        return false;
    }
    if (ctx.log.plainText().size() > ChatLimits::TrimAbove)
        ctx.log.keepPlainTextFrom(ChatLimits::KeepFrom);
    ctx.log.AddToLog(text, ctx.UserName, true);
    return true;
}

void SendMacro(AppContext &ctx, int index)
{
    if (index < 0 || index >= ctx.Macros.size())
        return;
    ctx.log.AddToLog(ctx.Macros[index], ctx.UserName, true);
}

} // namespace tavlora
