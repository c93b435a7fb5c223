#pragma once

#include "app/duel_connection.h"
#include "app/form_layout.h"
#include "app/menu_commands_view.h"
#include "app/web_service.h"

#include <QMainWindow>

#include <array>

class QAction;
class QLabel;
class QMenu;
class QTextEdit;

namespace tavlora {

class AppContext;
class ChatDockView;
class ChatWindow;
class DeckMakerWindow;
class HandListView;
class OnlineView;
class PageLoader;
class PileStacksView;
class TableView;
class ToolWindowsView;

// FormA: the table, the hand, the life points, the phase labels, the two card panels and the
// log, with the menu bar that carries every table command. Thin: it shows the context's state
// and turns input into calls on it. Its menus (MenuCommandsView), the binding of the table
// commands (DuelCommandsView), the log, chat line and chat keys (ChatDockView), its tool windows
// (ToolWindowsView) and the watcher, the service pages and the presence report (OnlineView) are
// parts of their own.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppContext &ctx, PageLoader &browser, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Runs the start-up sequence: settings, the empty table, the welcome lines, and then asks
    // for the window that comes next (see the signals). A quick start, started from the command
    // line to listen, connect or watch, shows nothing that waits for the user.
    void startUp(bool quickStart = false);

    void FormAResize();
    void ShowPhase();
    // Shows the life-point values in their boxes, coloured by value.
    void showLifePoints();
    // Puts the picture under the table; a missing, unreadable or oversized file changes nothing.
    void SetWallpaper(const QString &path);
    // Closes every window, this one last but the chat window, without the quit question, and
    // ends the program.
    void ExitProgram();
    // Moves the log, with its formatting, between this window and the chat window, which opens
    // or closes with it; the log shows its newest line.
    void DockChat();
    bool chatDocked() const;
    ChatWindow *chatWindow() const;

public slots:
    // The chat window's opacity (0 clear .. 255 solid), applied at once.
    void setChatAlpha(quint8 alpha);

public:
    QAction *action(const QString &name) const { return m_menus->action(name); }
    QMenu *menu(const QString &name) const { return m_menus->menu(name); }
    TableView *tableView() const { return m_table; }
    PileStacksView *pileStacks() const { return m_piles; }
    HandListView *handList() const { return m_hand; }
    // The deck editor, created on first use.
    DeckMakerWindow &deckMaker();
    const FormLayout &layoutTwips() const { return m_layout; }

signals:
    // Start-up asks for the next window; later parts of the program answer these.
    void verifyRequested();
    void updateWindowRequested();
    void deckEditorRequested();
    // The settings window is asked for (File > Settings, or the deck editor when a deck went
    // into play without a user name); the settings window answers it.
    void settingsWindowRequested();
    // Shutdown: every other window closes.
    void closeOtherWindows();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    // Places a control of the side panel, which widens with it, or of the phase bar above the
    // surface, which moves with the surface; by its design numbers in twips.
    void placeSide(QWidget *widget, int left, int top, int width, int height);
    void placeBar(QWidget *widget, int left, int top, int width, int height);
    // The life points, their captions and the phase bar, as duelBoard says.
    void showBoard();
    // Sizes the window to the screen's available area: the design size where it fits.
    void fitToScreen();

    AppContext &m_ctx;
    FormLayout m_layout;
    bool m_shuttingDown = false;

    MenuCommandsView *m_menus = nullptr;
    ChatDockView *m_chatDock = nullptr;
    ToolWindowsView *m_tools = nullptr;
    OnlineView *m_online = nullptr;
    TableView *m_table = nullptr;
    PileStacksView *m_piles = nullptr;
    QWidget *m_central = nullptr;
    HandListView *m_hand = nullptr;
    QLabel *m_handLabel = nullptr;
    QTextEdit *m_text1 = nullptr;
    QTextEdit *m_text2 = nullptr;
    QTextEdit *m_selectedCard = nullptr;
    QTextEdit *m_lastCardPlayed = nullptr;
    QList<QLabel *> m_phaseLabels;
    QLabel *m_phaseOwner = nullptr;
    std::array<QLabel *, 2> m_lpLabels{};
    QList<QPair<QWidget *, QRect>> m_sidePlaces;
    QList<QPair<QWidget *, QRect>> m_barPlaces;
};

} // namespace tavlora
