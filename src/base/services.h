#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavlora {

// Every message box, question, input box and file dialog goes through this interface. The
// program shows Qt dialogs; tests install a scripted version that records and answers.
class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    virtual void showMessage(const QString &text, const QString &caption) = 0;
    virtual bool askYesNo(const QString &text, const QString &caption) = 0;
    // nullopt when cancelled
    virtual std::optional<QString> askText(const QString &prompt, const QString &title,
                                           const QString &initial) = 0;
    // Empty when cancelled.
    virtual QString openFileName(const QString &caption, const QString &startPath,
                                 const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &startPath,
                                 const QString &filter) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Opens a web address in the user's browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl &url) = 0;
};

} // namespace tavlora

namespace tavlora {

// The hidden browser: loads a page in the background and forgets the answer.
class PageLoader {
public:
    virtual ~PageLoader() = default;
    virtual void load(const QUrl &url) = 0;
    // Loads the last page again.
    virtual void refresh() = 0;
};

} // namespace tavlora
