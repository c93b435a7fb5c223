/*
 * Adds the program caption to messages and questions before passing them to the prompt.
 */
#include "notifier.h"

#include "base/version.h"

namespace tavlora {

QString Notifier::messageCaption()
{
    // There is no space before the version here, unlike in the question caption.
    return QStringLiteral("Tavlora") + appVersion();
}

QString Notifier::questionCaption()
{
    return QStringLiteral("Tavlora ") + appVersion();
}

void Notifier::ShowMessage(const QString &text) const
{
    m_prompt.showMessage(text, messageCaption());
}

bool Notifier::askYesNo(const QString &text) const
{
    return m_prompt.askYesNo(text, questionCaption());
}

} // namespace tavlora
