/*
 * Keeps the main window's chat controls and the chat window, and moves the one duel log document
 * between their two LogViews. DockChat flips m_docked, swaps which view shows the document, shows
 * or hides the docked controls and calls the relayout callback. Both chat lines send through
 * sendChat.
 */
#include "chat_dock_view.h"

#include "app/app_context.h"
#include "app/chat_window.h"
#include "app/menu_commands_view.h"
#include "app/place_twips.h"
#include "base/command_names.h"
#include "chat/chat_input.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

namespace tavlora {

ChatDockView::ChatDockView(AppContext &ctx, QWidget *central, QWidget *mainWindow,
                           std::function<void()> relayout)
    : QObject(mainWindow)
    , m_ctx(ctx)
    , m_relayout(std::move(relayout))
{
    m_chat = new LogView(m_ctx.log, central);
    m_chat->showLog(true);
    connect(m_chat, &LogView::doubleClicked, this, &ChatDockView::DockChat);

    m_chatText = new QLineEdit(central);
    m_chatText->setObjectName(QStringLiteral("chattext"));
    // Starting places in twips; place() overwrites them from the form layout.
    placeTwips(m_chatText, 1920, 6600, 7095, 285);
    m_chatSend = new QPushButton(QStringLiteral("Send"), central);
    m_chatSend->setObjectName(QStringLiteral("chatsend"));
    placeTwips(m_chatSend, 9000, 6600, 735, 255);
    connect(m_chatText, &QLineEdit::returnPressed, this, [this] { sendChat(m_chatText); });
    connect(m_chatSend, &QPushButton::clicked, this, [this] { sendChat(m_chatText); });

    m_chatWindow = new ChatWindow(m_ctx.log, m_ctx.preferences.LanguageName, mainWindow);
    connect(m_chatWindow, &ChatWindow::sendRequested, this,
            [this] { sendChat(m_chatWindow->chatText()); });
    connect(m_chatWindow->logView(), &LogView::doubleClicked, this, &ChatDockView::DockChat);
    // Closing the undocked window brings the log back into the main one rather than out of sight.
    connect(m_chatWindow, &ChatWindow::closedByUser, this, [this] {
        // Only an undocked log is brought back, and never while the program is ending.
        if (!m_docked && !m_shuttingDown)
            DockChat();
    });
}

void ChatDockView::place(const FormLayout &layout)
{
    placeTwips(m_chatText, layout.panelWidth, layout.chattextTop, layout.chattextWidth, 285);
    placeTwips(m_chatSend, layout.chatsendLeft, layout.chatsendTop, 735, 285);
    placeTwips(m_chat, layout.panelWidth, layout.logTop, layout.surfaceShownWidth,
               layout.logHeight);
    // A zero log height hides the docked log rather than leaving an empty box.
    m_chat->setVisible(layout.logHeight > 0);
}

void ChatDockView::bindChatKeys(const MenuCommandsView &menus)
{
    // Items 1..9 send macros 0..8; the tenth gets no handler here and only joins the chat window's
    // actions below.
    for (int i = 1; i <= 9; ++i)
        connect(menus.action(cmd::macroItem(i)), &QAction::triggered, this,
                [this, i] { SendMacro(m_ctx.log, m_ctx.user, m_ctx.preferences.Macros, i - 1); });
    // The main window's actions added to the chat window keep their shortcuts working while it is
    // active.
    for (int i = 1; i <= 10; ++i)
        m_chatWindow->addAction(menus.action(cmd::macroItem(i)));
}

void ChatDockView::sendChat(QLineEdit *input)
{
    // A rejected line stays in the input so it can be edited.
    if (SendChat(m_ctx.log, m_ctx.notifier, m_ctx.user, input->text()))
        input->clear();
}

void ChatDockView::DockChat()
{
    const bool docking = !m_docked;
    m_docked = docking;
    for (QWidget *control : std::initializer_list<QWidget *>{m_chat, m_chatSend, m_chatText})
        control->setVisible(docking);
    if (docking) {
        // The chat window's view gives up the document first; relayout runs before the window
        // closes quietly, which emits no closedByUser and so does not dock again.
        m_chatWindow->logView()->showLog(false);
        m_chat->showLog(true);
        m_relayout();
        m_chatWindow->closeQuietly();
        m_chat->scrollToEnd();
    } else {
        // Undocking: the stored opacity is set before show, and the chat view takes the document
        // only once the window is shown.
        m_chat->showLog(false);
        m_chatWindow->setAlpha(m_ctx.preferences.ChatAlpha);
        m_chatWindow->show();
        m_chatWindow->logView()->showLog(true);
        m_relayout();
        m_chatWindow->logView()->scrollToEnd();
    }
}

void ChatDockView::setChatAlpha(quint8 alpha)
{
    // Kept in preferences, which the next undocking applies again.
    m_ctx.preferences.ChatAlpha = alpha;
    m_chatWindow->setAlpha(alpha);
}

} // namespace tavlora
