#pragma once

#include "base/services.h"

#include <QNetworkAccessManager>
#include <QUrl>

namespace tavlora {

class AppContext;

// Tells the maker's who's-online page that the player is in a duel, once a minute while the
// duel connection is up.
class PresenceReport {
public:
    PresenceReport(AppContext &ctx, PageLoader &browser)
        : m_ctx(ctx)
        , m_browser(browser)
    {}
    // The page with the user name as its query, properly encoded.
    static QUrl whosOnlineUrl(const QString &serviceBase, const QString &userName);
    // One timer tick.
    void tick();

private:
    AppContext &m_ctx;
    PageLoader &m_browser;
};

// A background page load through Qt's network access; the reply is discarded.
class NetworkPageLoader : public PageLoader {
public:
    void load(const QUrl &url) override;
    void refresh() override;

private:
    QNetworkAccessManager m_network;
    QUrl m_last;
};

} // namespace tavlora
