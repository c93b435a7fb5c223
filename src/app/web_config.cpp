/*
 * Turns a loose address into a parsed http or https URL and passes it to the opener; anything else
 * is dropped without a message.
 */
#include "web_config.h"

#include "base/services.h"
#include "textio/file_util.h"

namespace tavlora {

void openWebAddress(UrlOpener *urls, const QString &address)
{
    QString text = trimBlanks(address);
    if (text.isEmpty() || !urls)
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
    urls->open(url);
}

} // namespace tavlora
