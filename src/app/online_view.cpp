/*
 * Wires the main window to the online side of a duel. The watcher label and its two menu commands
 * go straight to the connection, and service pages the connection asks for go to the page loader.
 * A one-minute timer drives the presence report: it runs between startReporting and stopReporting,
 * and it also stops and starts with the verification wait.
 */
#include "online_view.h"

#include "app/app_context.h"
#include "app/menu_commands_view.h"
#include "app/tool_windows_view.h"
#include "base/command_names.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

namespace tavlora {

OnlineView::OnlineView(AppContext &ctx, QMainWindow &window, MenuCommandsView &menus,
                       ToolWindowsView &tools, PageLoader &browser)
    : QObject(&window)
    , m_ctx(ctx)
    , m_browser(browser)
    , m_presence(ctx, browser)
{
    m_timer2.setObjectName(QStringLiteral("Timer2"));
    // 60000 ms, so the report sees each clock minute about once.
    m_timer2.setInterval(60000);
    connect(&m_timer2, &QTimer::timeout, this, [this] { m_presence.tick(); });
    connect(&tools, &ToolWindowsView::verificationWaitingChanged, this,
            [this](bool waiting) { waiting ? m_timer2.stop() : m_timer2.start(); });
    showWatcher(window, menus);
    connect(&m_ctx.connection, &DuelConnection::pageRequested, this,
            [this](const QString &page, const QString &userName) {
                // Only the who's-online page needs the user name, so it is built with its encoded
                // query; any other page name goes through the web service's page lookup.
                m_browser.load(page == u"whosonline.php"
                                   ? PresenceReport::whosOnlineUrl(m_ctx.web.serviceBase, userName)
                                   : QUrl(m_ctx.web.page(page)));
            });
}

void OnlineView::showWatcher(QMainWindow &window, MenuCommandsView &menus)
{
    DuelConnection &connection = m_ctx.connection;
    connect(menus.action(cmd::SendWatcherAway), &QAction::triggered, &connection,
            &DuelConnection::sendWatcherAway);
    connect(menus.action(cmd::GiveUpWaiting), &QAction::triggered, &connection,
            &DuelConnection::giveUpWaiting);
    // Who watches is always in sight, beside the menus, where it takes no room from the table.
    auto *watching = new QLabel(window.menuBar());
    watching->setObjectName(QStringLiteral("watching"));
    watching->setTextFormat(Qt::PlainText);
    window.menuBar()->setCornerWidget(watching);
    watching->setContentsMargins(0, 0, 8, 0);
    watching->hide();
    // The menu bar lays its corner out again only when the corner is shown or hidden.
    connect(&connection, &DuelConnection::watchingChanged, watching,
            [watching](const QString &text) {
                watching->hide();
                watching->setText(text);
                // Empty text means nobody watches, and the label stays hidden.
                watching->setVisible(!text.isEmpty());
            });
}

} // namespace tavlora
