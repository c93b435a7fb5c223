/*
 * ToolWindowsView connects the main window's menu actions and request signals to the tool windows.
 * The card viewer and the connect and listen windows are made in the constructor. The others are
 * made on first use and held in QPointers, so a destroyed window is made again the next time it is
 * asked for. Several paths meet at the same window: the settings window opens from the menu and
 * from the deck editor through MainWindow::settingsWindowRequested, and the deck editor opens both
 * from File > Deck and when the update window closes. The owner is the QObject parent, and every
 * window is parented to the main window.
 */
#include "tool_windows_view.h"

#include "app/about_window.h"
#include "app/app_context.h"
#include "app/connect_window.h"
#include "app/listen_window.h"
#include "app/macro_window.h"
#include "app/main_window.h"
#include "app/menu_commands_view.h"
#include "app/settings_window.h"
#include "app/update_window.h"
#include "app/verify_window.h"
#include "base/command_names.h"
#include "decks/deck_maker_window.h"
#include "table/calc_window.h"
#include "table/view_window.h"

#include <QAction>
#include <QMenu>

namespace tavlora {

namespace {
// Shows a tool window that is made once, on first use.
template <typename Window, typename Make> Window *showOnce(QPointer<Window> &window, Make make)
{
    // A QPointer becomes null once its window is destroyed, so make runs on first use and again
    // after any destruction. Otherwise the existing window is only shown again.
    if (!window)
        window = make();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
} // namespace

ToolWindowsView::ToolWindowsView(AppContext &ctx, MainWindow &owner, MenuCommandsView &menus)
    : QObject(&owner)
    , m_ctx(ctx)
    , m_owner(owner)
{
    // Connects a menu item, found by name, to a slot, so each item below takes one line.
    const auto onItem = [this, &menus](const QString &item, auto slot) {
        connect(menus.action(item), &QAction::triggered, this, slot);
    };
    onItem(cmd::Macro10, [this] {
        showOnce(m_macroWindow, [this] { return new MacroWindow(m_ctx, &m_owner); });
    });
    // The calculator is not modal: one window, raised again when asked for again.
    for (const cmd::Name item : {cmd::ShowCalc, cmd::ShowCalc2})
        onItem(item, [this] {
            showOnce(m_calc, [this] {
                return new CalcWindow(m_ctx.tablePlay, m_ctx.preferences.LanguageName, &m_owner);
            });
        });
    // The deck editor opens at start-up (or after the update window) and from File > Deck.
    connect(&owner, &MainWindow::deckEditorRequested, this, [this] { deckMaker().showEditor(); });
    onItem(cmd::Deck, [this] { deckMaker().openFromMenu(); });
    // The Settings item is routed through the main window's request signal instead of opening the
    // window directly, so every opener ends up in the one handler in connectWebWindows.
    connect(menus.action(cmd::Settings2), &QAction::triggered, &owner,
            &MainWindow::settingsWindowRequested);
    connectWebWindows(menus);
    // The card viewer shows itself when the viewer opens.
    m_view = new ViewWindow(m_ctx.viewer, &owner);
    connectGameMenu(menus);
}

void ToolWindowsView::connectWebWindows(MenuCommandsView &menus)
{
    connect(&m_owner, &MainWindow::settingsWindowRequested, this, [this] {
        // The two signals are connected only when the window is made, so opening it again does not
        // add duplicate connections. open() then fills it again from the current values.
        if (!m_settings) {
            m_settings = new SettingsWindow(m_ctx, &m_owner);
            connect(m_settings, &SettingsWindow::wallpaperChanged, &m_owner,
                    &MainWindow::SetWallpaper);
            connect(m_settings, &SettingsWindow::chatAlphaChanged, &m_owner,
                    &MainWindow::setChatAlpha);
        }
        m_settings->open();
    });
    // Makes the verify window at most once and connects its waiting signal at that point. The menu
    // shows it through showOnce; an automatic verify calls startAutoVerify, which shows the window
    // itself.
    const auto verifyWindow = [this] {
        if (!m_verify) {
            m_verify = new VerifyWindow(m_ctx, m_secrets, &m_owner);
            connect(&m_verify->verification(), &Verification::waitingChanged, this,
                    &ToolWindowsView::verificationWaitingChanged);
        }
        return m_verify.data();
    };
    connect(menus.action(cmd::VerifyUsername), &QAction::triggered, this,
            [this, verifyWindow] { showOnce(m_verify, verifyWindow); });
    connect(&m_owner, &MainWindow::verifyRequested, this,
            [verifyWindow] { verifyWindow()->startAutoVerify(); });
    const auto showUpdate = [this] {
        showOnce(m_update, [this] {
            auto *window = new UpdateWindow(m_ctx, &m_owner);
            // Closing the update window sends deckEditorRequested through the main window, which
            // the constructor routes to deckMaker().showEditor(). This gives the chain update
            // window → deck editor at start-up.
            connect(window, &UpdateWindow::deckEditorRequested, &m_owner,
                    &MainWindow::deckEditorRequested);
            return window;
        });
    };
    connect(&m_owner, &MainWindow::updateWindowRequested, this, showUpdate);
    connect(menus.action(cmd::CheckForUpdates), &QAction::triggered, this, showUpdate);
    connect(menus.action(cmd::About2), &QAction::triggered, this,
            [this] { showOnce(m_about, [this] { return new AboutWindow(&m_owner); }); });
}

void ToolWindowsView::connectGameMenu(MenuCommandsView &menus)
{
    m_connectWindow = new ConnectWindow(m_ctx, &m_owner);
    m_listenWindow = new ListenWindow(m_ctx, &m_owner);
    connect(menus.action(cmd::Connect2), &QAction::triggered, this,
            [this] { openDuelWindow(ConnectionWindow::Connect); });
    connect(menus.action(cmd::Listenwindow2), &QAction::triggered, this,
            [this] { openDuelWindow(ConnectionWindow::Listen); });
    // A duel under way cannot be started again: the items follow the connection each time the
    // menu opens.
    connect(menus.menu(cmd::GameMenu), &QMenu::aboutToShow, this, [this] {
        // The enabled state is worked out again each time the menu opens, so it always matches the
        // current connection.
        const bool free = !m_ctx.session.opponentConnected();
        for (const cmd::Name item : {cmd::Connect2, cmd::Listenwindow2})
            m_ctx.commands.setEnabled(item, free);
    });
    // The connection asks for both windows to be hidden, for example once a duel is under way.
    // They are only hidden, not destroyed, and they are opened again later.
    connect(&m_ctx.connection, &DuelConnection::hideWindows, this, [this] {
        m_connectWindow->hide();
        m_listenWindow->hide();
    });
}

void ToolWindowsView::openDuelWindow(ConnectionWindow which)
{
    // The shortcut reaches here while the menu item still looks enabled from before the duel.
    if (m_ctx.session.opponentConnected() || !m_ctx.connection.mayOpen(which))
        return;
    const bool connecting = which == ConnectionWindow::Connect;
    // Only one of the pair is up at a time: the one asked for is shown, and the other closes if it
    // is visible.
    QWidget *shown = connecting ? static_cast<QWidget *>(m_connectWindow) : m_listenWindow;
    QWidget *other = connecting ? static_cast<QWidget *>(m_listenWindow) : m_connectWindow;
    if (other->isVisible()) {
        other->close();
        // Its close step opened the table's menu again; it stays closed while a window is up.
        m_ctx.commands.setEnabled(cmd::GamePlay, false);
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

DeckMakerWindow &ToolWindowsView::deckMaker()
{
    // Held as a plain pointer that is made once and never reset. Its settings request goes through
    // the main window like every other opener.
    if (!m_deckMaker) {
        m_deckMaker = new DeckMakerWindow(m_ctx.deckEditor, &m_owner);
        connect(m_deckMaker, &DeckMakerWindow::settingsWindowRequested, &m_owner,
                &MainWindow::settingsWindowRequested);
    }
    return *m_deckMaker;
}

void ToolWindowsView::closeAll()
{
    // The connect and listen windows and the viewer were made in the constructor, so they can be
    // closed without a check. The windows made on demand are skipped when null, that is, never
    // made or already destroyed.
    m_connectWindow->close();
    m_listenWindow->close();
    if (m_deckMaker)
        m_deckMaker->close();
    m_view->close();
    for (QWidget *window :
         std::initializer_list<QWidget *>{m_calc, m_macroWindow, m_settings, m_verify, m_update})
        if (window)
            window->close();
}

} // namespace tavlora
