#pragma once

#include "app/presence_report.h"

#include <QObject>
#include <QTimer>

class QMainWindow;

namespace tavlora {

class AppContext;
class MenuCommandsView;
class ToolWindowsView;

// What the main window shows and does while the duel reaches beyond this machine: who watches,
// beside the menus, and sending them away; the service pages the connection asks for; and the
// presence report once a minute, held while a verification waits for its answer.
class OnlineView : public QObject {
    Q_OBJECT
public:
    OnlineView(AppContext &ctx, QMainWindow &window, MenuCommandsView &menus,
               ToolWindowsView &tools, PageLoader &browser);

    // The presence report runs from the end of start-up until the shutdown.
    void startReporting() { m_timer2.start(); }
    void stopReporting() { m_timer2.stop(); }

private:
    void showWatcher(QMainWindow &window, MenuCommandsView &menus);

    AppContext &m_ctx;
    PageLoader &m_browser;
    PresenceReport m_presence;
    QTimer m_timer2;
};

} // namespace tavlora
