#pragma once

#include "app/web_service.h"
#include "base/services.h"

#include <QUrl>

#include <array>
#include <cstddef>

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

// A background page load, the reply discarded. It goes through the same capped, timed fetch as
// the pages the user asks for: nobody waits on it, so a service that never answers or never ends
// would otherwise hold a connection and memory for good. A few run at once (a report and the
// ranking counter in the same minute); one more drops the oldest.
class NetworkPageLoader : public PageLoader {
public:
    void load(const QUrl &url) override;
    void refresh() override;

    PageFetch::Limits limits;

private:
    std::array<PageFetch, 4> m_fetches;
    std::size_t m_next = 0;
    QUrl m_last;
};

} // namespace tavlora
