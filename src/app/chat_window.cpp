/*
 * Defines the view that shows either the shared duel log document or an empty one and turns clicks
 * into log positions, and the free-standing chat window holding one such view with its own chat
 * line and Send. The window only emits sendRequested; its owner reads chatText and sends. A close
 * is reported as closedByUser unless closeQuietly began it. Controls are placed in twips from
 * chatWindowLayout on every resize.
 */
#include "chat_window.h"

#include "app/form_layout.h"
#include "base/language_captions_view.h"
#include "chat/chat_input.h"
#include "chat/duel_log.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace tavlora {

LogView::LogView(DuelLog &log, QWidget *parent)
    : QTextEdit(parent)
    , m_log(log)
    , m_empty(new QTextDocument(this))
{
    setObjectName(QStringLiteral("chat"));
    setReadOnly(true);
    viewport()->setCursor(Qt::ArrowCursor);
    // A new view starts on its own empty document and shows nothing until showLog(true).
    showLog(false);
    connect(&log, &DuelLog::lineAdded, this, [this] {
        // Only the view that holds the log follows new lines to the bottom.
        if (showsLog())
            scrollToEnd();
    });
}

void LogView::showLog(bool shown)
{
    setDocument(shown ? m_log.document() : m_empty);
    if (shown)
        scrollToEnd();
}

bool LogView::showsLog() const
{
    return document() == m_log.document();
}

void LogView::scrollToEnd()
{
    // The layout of a document just moved here may not be done yet: finish it first so the
    // scroll bar knows the log's full height.
    document()->documentLayout()->documentSize();
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void LogView::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (!showsLog())
        return;
    // Viewport coordinates plus the scroll offsets give document coordinates; ExactHit returns -1
    // away from any character, so a click on blank space does nothing.
    const QPoint docPoint = event->position().toPoint() +
                            QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(docPoint, Qt::ExactHit);
    if (position >= 0)
        m_log.clickAt(position);
}

void LogView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class is not called, so a double-click only toggles docking and selects no word.
    event->accept();
    emit doubleClicked();
}

namespace {
constexpr LanguageCaption LanguageKeys[] = {{"title", nullptr}, {"chatsend", "chatsend"}};
constexpr int ChatsendWidth = 735;
constexpr int InputHeight = 285;
} // namespace

ChatWindow::ChatWindow(DuelLog &log, const QString &languageFile, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_languageFile(languageFile)
    , m_chat(new LogView(log, this))
    , m_chatText(new QLineEdit(this))
    , m_chatSend(new QPushButton(QStringLiteral("Send"), this))
{
    setObjectName(QStringLiteral("chatwindow"));
    setWindowTitle(QStringLiteral("Chat"));
    m_chatText->setObjectName(QStringLiteral("chattext"));
    m_chatSend->setObjectName(QStringLiteral("chatsend"));
    connect(m_chatText, &QLineEdit::returnPressed, this, &ChatWindow::sendRequested);
    connect(m_chatSend, &QPushButton::clicked, this, &ChatWindow::sendRequested);
    resize(9000 / FormDesign::TwipsPerPixel, 4500 / FormDesign::TwipsPerPixel);
}

void ChatWindow::setAlpha(quint8 alpha)
{
    m_alpha = alpha;
    setWindowOpacity(alpha / 255.0);
}

void ChatWindow::closeQuietly()
{
    // The flag is set only for the length of close(), so closeEvent sees it and stays silent.
    m_closingQuietly = true;
    close();
    m_closingQuietly = false;
}

void ChatWindow::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system; only a show from the program reloads captions
    // and reapplies the opacity.
    if (!event->spontaneous()) {
        // The language read when the window opens, so a change of language shows next time.
        applyLanguageCaptions(*this, m_languageFile, QStringLiteral("chatwindow"), LanguageKeys);
        setWindowOpacity(m_alpha / 255.0);
    }
    QWidget::showEvent(event);
}

void ChatWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void ChatWindow::placeControls()
{
    constexpr int k = FormDesign::TwipsPerPixel;
    const ChatWindowLayout l = chatWindowLayout(size() * k);
    // Twips divide down to pixels; px clamps sizes at zero when a small window leaves the layout
    // with negative widths.
    const auto px = [](int twips) { return std::max(0, twips / k); };
    m_chat->setGeometry(0, 0, px(l.logWidth), px(l.logHeight));
    m_chatText->setGeometry(0, l.chattextTop / k, px(l.chattextWidth), px(InputHeight));
    m_chatSend->setGeometry(l.chatsendLeft / k, l.chatsendTop / k, px(ChatsendWidth),
                            px(InputHeight));
}

void ChatWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (!m_closingQuietly)
        emit closedByUser();
}

} // namespace tavlora
