/*
 * Declares the Qt-backed prompt and URL opener that implement the abstract services.
 */
#pragma once

#include "base/services.h"

#include <QPointer>
#include <QWidget>

namespace tavlora {

// The real dialogs: message boxes, questions, input boxes, file dialogs.
class QtUserPrompt : public UserPrompt {
public:
    // Dialogs opened before this call, or with a null parent, have no owner window.
    void setParentWindow(QWidget *parent) { m_parent = parent; }
    void showMessage(const QString &text, const QString &caption) override;
    bool askYesNo(const QString &text, const QString &caption) override;
    std::optional<QString> askText(const QString &prompt, const QString &title,
                                   const QString &initial) override;
    QString openFileName(const QString &caption, const QString &startPath,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &startPath,
                         const QString &filter) override;

private:
    // A QPointer turns null when the window is destroyed, so later dialogs open without a parent
    // instead of over a deleted window.
    QPointer<QWidget> m_parent;
};

class DesktopUrlOpener : public UrlOpener {
public:
    void open(const QUrl &url) override;
};

} // namespace tavlora
