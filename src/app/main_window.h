#pragma once

#include "app/duel_connection.h"
#include "app/form_layout.h"
#include "app/web_service.h"
#include "table/play_actions.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTextEdit;

namespace tavlora {

class AppContext;
class AboutWindow;
class CalcWindow;
class SettingsWindow;
class UpdateWindow;
class VerifyWindow;
class ChatWindow;
class ConnectWindow;
class DeckMakerWindow;
class HandListView;
class ListenWindow;
class LogView;
class MacroWindow;
class PageLoader;
class PresenceReport;
class TableView;
class ViewWindow;

// FormA: the table, the hand, the life points, the phase labels, the two card panels and the
// log, with the menu bar that carries every table command. Thin: it shows the context's state
// and turns input into calls on it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppContext &ctx, PageLoader &browser, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Runs the start-up sequence: settings, the empty table, the welcome lines, and then asks
    // for the window that comes next (see the signals).
    void startUp();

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
    ChatWindow *chatWindow() const { return m_chatWindow; }

public slots:
    // The chat window's opacity (0 clear .. 255 solid), applied at once.
    void setChatAlpha(quint8 alpha);

public:
    QAction *action(const QString &name) const;
    QMenu *menu(const QString &name) const;
    TableView *tableView() const { return m_table; }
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
    void buildMenus();
    // Connects the table's menu items, the hand list and the play surface to the table actions.
    void connectDuelCommands();
    // Runs a command on the selected hand row; nothing without a selection.
    void onHandRow(const QString &item, void (*command)(TablePlay &, int));
    void playHandRow(int row, PlayMode mode);
    // Pops a menu up unless its command state closes it.
    void popUp(const QString &name, QPoint globalPos);
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption,
                     const QKeySequence &shortcut = {});
    QMenu *addMenu(QMenu *parent, const QString &name, const QString &caption);
    // Command states: each named control follows its state in the core; a disabled menu disables
    // everything in it, shortcuts included.
    void bindCommands();
    void applyCommand(const QString &name);
    bool effectivelyEnabled(const QString &name) const;
    void placeTwips(QWidget *widget, int left, int top, int width, int height);
    // Sends the line typed in input (this window's or the chat window's) and clears it.
    void sendChat(QLineEdit *input);
    // The Game menu's Connect and Listen: the connection's checks first, then the window; the
    // other window of the pair closes.
    void connectGameMenu();
    // The settings, verification, update and about windows, each made on first use.
    void connectWebWindows();
    void openDuelWindow(ConnectionWindow which);

    AppContext &m_ctx;
    PageLoader &m_browser;
    std::unique_ptr<PresenceReport> m_presence;
    FormLayout m_layout;
    bool m_shuttingDown = false;

    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    // The menu each named item or sub-menu sits in, and the other way round.
    QHash<QString, QString> m_parentOf;
    QMultiHash<QString, QString> m_childrenOf;
    TableView *m_table = nullptr;
    QWidget *m_central = nullptr;
    HandListView *m_hand = nullptr;
    QLabel *m_handLabel = nullptr;
    QTextEdit *m_text1 = nullptr;
    QTextEdit *m_text2 = nullptr;
    QTextEdit *m_selectedCard = nullptr;
    QTextEdit *m_lastCardPlayed = nullptr;
    LogView *m_chat = nullptr;
    QLineEdit *m_chatText = nullptr;
    QPushButton *m_chatSend = nullptr;
    QList<QLabel *> m_phaseLabels;
    QTimer m_timer2;
    DeckMakerWindow *m_deckMaker = nullptr;
    ViewWindow *m_view = nullptr;
    QPointer<CalcWindow> m_calc;
    QPointer<SettingsWindow> m_settings;
    QPointer<VerifyWindow> m_verify;
    QPointer<UpdateWindow> m_update;
    QPointer<AboutWindow> m_about;
    // Where the verification password is kept: the desktop's secret store.
    KeychainSecretStore m_secrets;
    ChatWindow *m_chatWindow = nullptr;
    MacroWindow *m_macroWindow = nullptr;
    ConnectWindow *m_connectWindow = nullptr;
    ListenWindow *m_listenWindow = nullptr;
};

} // namespace tavlora
