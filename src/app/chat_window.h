#pragma once

#include <QTextEdit>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace tavlora {

class DuelLog;

// A box that can show the duel log: a click resolves the card or web link under it, a double
// click asks to dock or undock the chat. Only one box shows the log at a time (the log's document
// moves between them with its formatting); the other shows an empty page.
class LogView : public QTextEdit {
    Q_OBJECT
public:
    LogView(DuelLog &log, QWidget *parent);

    void showLog(bool shown);
    bool showsLog() const;
    // Keeps the newest line in view.
    void scrollToEnd();

signals:
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    DuelLog &m_log;
    QTextDocument *m_empty;
};

// chatwindow: the undocked log with its own input line, translucent by the user's setting.
class ChatWindow : public QWidget {
    Q_OBJECT
public:
    ChatWindow(DuelLog &log, const QString &languageFile, QWidget *parent = nullptr);

    LogView *logView() const { return m_chat; }
    QLineEdit *chatText() const { return m_chatText; }
    // The opacity, 0 (clear) to 255 (solid); applied now and each time the window opens.
    void setAlpha(quint8 alpha);
    // Closes the window without it counting as the user's close (docking, shutdown).
    void closeQuietly();

signals:
    // Enter in the input line or the Send button.
    void sendRequested();
    // The user closed the window (not the program closing it).
    void closedByUser();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void placeControls();

    const QString &m_languageFile;
    LogView *m_chat;
    QLineEdit *m_chatText;
    QPushButton *m_chatSend;
    quint8 m_alpha = 255;
    bool m_closingQuietly = false;
};

} // namespace tavlora
