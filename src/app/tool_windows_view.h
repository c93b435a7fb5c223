#pragma once

#include "app/duel_connection.h"
#include "app/web_service.h"

#include <QObject>
#include <QPointer>

namespace tavlora {

class AboutWindow;
class AppContext;
class CalcWindow;
class ConnectWindow;
class DeckMakerWindow;
class ListenWindow;
class MacroWindow;
class MainWindow;
class MenuCommandsView;
class SettingsWindow;
class UpdateWindow;
class VerifyWindow;
class ViewWindow;

// The main window's tool windows: the deck editor, the card viewer, the calculator, the
// settings, verification, update and about windows, the macro editor and the connect and listen
// windows. Each opens from its menu item or its request, most are made on first use.
class ToolWindowsView : public QObject {
    Q_OBJECT
public:
    ToolWindowsView(AppContext &ctx, MainWindow &owner, MenuCommandsView &menus);

    // The deck editor, created on first use.
    DeckMakerWindow &deckMaker();
    // Closes every tool window, for the shutdown.
    void closeAll();

signals:
    // A verification waits for its answer, or no longer does.
    void verificationWaitingChanged(bool waiting);

private:
    // The Game menu's Connect and Listen: the connection's checks first, then the window; the
    // other window of the pair closes.
    void connectGameMenu(MenuCommandsView &menus);
    // The settings, verification, update and about windows.
    void connectWebWindows(MenuCommandsView &menus);
    void openDuelWindow(ConnectionWindow which);

    AppContext &m_ctx;
    MainWindow &m_owner;
    DeckMakerWindow *m_deckMaker = nullptr;
    ViewWindow *m_view = nullptr;
    QPointer<CalcWindow> m_calc;
    QPointer<SettingsWindow> m_settings;
    QPointer<VerifyWindow> m_verify;
    QPointer<UpdateWindow> m_update;
    QPointer<AboutWindow> m_about;
    QPointer<MacroWindow> m_macroWindow;
    // Where the verification password is kept: the desktop's secret store.
    KeychainSecretStore m_secrets;
    ConnectWindow *m_connectWindow = nullptr;
    ListenWindow *m_listenWindow = nullptr;
};

} // namespace tavlora
