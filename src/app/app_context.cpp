#include "app_context.h"

#include "cards/file_util.h"

namespace tavlora {

AppContext::AppContext(const QString &dir, Services services, QObject *parent)
    : QObject(parent)
    , programDir(dir)
    , settings(dir + QStringLiteral("/settings.ini"))
    , cards(dir)
    , log(*this)
    , m_services(services)
{
    logFile.folder = dir;
    logFile.showMessage = [this](const QString &text) { ShowMessage(text); };
    link.logCopy = [this](const QString &line) { logFile.WriteDuelLog(line); };
}

void AppContext::ShowMessage(const QString &text) const
{
    m_services.prompt->showMessage(text, messageCaption());
}

bool AppContext::askYesNo(const QString &text) const
{
    return m_services.prompt->askYesNo(text, questionCaption());
}

void AppContext::OpenUrl(const QString &address) const
{
    QString text = trimBlanks(address);
    if (text.isEmpty() || !m_services.urls)
        return;
    text.remove(u',');
    const bool hasScheme = text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
                           text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
    if (!hasScheme)
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return;
    m_services.urls->open(url);
}

} // namespace tavlora
