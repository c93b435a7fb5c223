#pragma once

#include <QObject>

#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace tavlora {

class AppContext;
class ChatWindow;
class LogView;
class MenuCommandsView;
struct FormLayout;

// The duel log and the chat line, docked in the main window or undocked in the chat window,
// which opens and closes with it.
class ChatDockView : public QObject {
    Q_OBJECT
public:
    // The docked controls go into central, the chat window belongs to mainWindow; relayout
    // places the main window's controls again when the log moves.
    ChatDockView(AppContext &ctx, QWidget *central, QWidget *mainWindow,
                 std::function<void()> relayout);

    ChatWindow *chatWindow() const { return m_chatWindow; }
    // Whether the log sits in the main window (it starts there) rather than in the chat window.
    bool docked() const { return m_docked; }
    // Moves the log, with its formatting, between the main window and the chat window; the log
    // shows its newest line.
    void DockChat();
    // The chat window's opacity (0 clear .. 255 solid), applied at once.
    void setChatAlpha(quint8 alpha);
    // Places the docked log, chat line and Send by the main window's layout.
    void place(const FormLayout &layout);
    // The program is ending: the chat window's closing no longer docks the log.
    void shuttingDown() { m_shuttingDown = true; }
    // The chat keys: F1..F9 send their macro; they and F11 (edit the macros) work while the
    // undocked chat window is the active one too.
    void bindChatKeys(const MenuCommandsView &menus);

private:
    // Sends the line typed in input (the main window's or the chat window's) and clears it.
    void sendChat(QLineEdit *input);

    AppContext &m_ctx;
    std::function<void()> m_relayout;
    bool m_docked = true;
    bool m_shuttingDown = false;
    LogView *m_chat = nullptr;
    QLineEdit *m_chatText = nullptr;
    QPushButton *m_chatSend = nullptr;
    ChatWindow *m_chatWindow = nullptr;
};

} // namespace tavlora
