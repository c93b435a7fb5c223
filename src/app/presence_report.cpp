/*
 * Builds the presence pages and loads them in the background through a small ring of fetches.
 */
#include "presence_report.h"

#include "app/app_context.h"

#include <QUrlQuery>

namespace tavlora {

QUrl PresenceReport::whosOnlineUrl(const QString &serviceBase, const QString &userName)
{
    QUrl url(serviceBase + QStringLiteral("whosonline.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("username"),
                       QString::fromLatin1(QUrl::toPercentEncoding(userName)));
    url.setQuery(query);
    return url;
}

void PresenceReport::tick()
{
    if (!m_ctx.session.opponentConnected())
        return;
    const int minute = m_ctx.services.clock->now().time().minute();
    // Odd minutes report the user by name. Even minutes reload the last page, and minute 4 of each
    // hour also loads the ranking counter, which later refreshes then reload.
    if (minute % 2 == 1) {
        m_browser.load(whosOnlineUrl(m_ctx.web.serviceBase, m_ctx.user.UserName));
        return;
    }
    m_browser.refresh();
    if (minute == 4)
        m_browser.load(QUrl(m_ctx.web.rankingCounter));
}

void NetworkPageLoader::load(const QUrl &url)
{
    if (!url.isValid())
        return;
    m_last = url;
    m_fetches[m_next].get(url, limits);
    // There are four slots, so the fifth load reuses the first slot.
    m_next = (m_next + 1) % m_fetches.size();
}

void NetworkPageLoader::refresh()
{
    if (m_last.isValid())
        load(m_last);
}

} // namespace tavlora
