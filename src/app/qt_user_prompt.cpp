#include "qt_user_prompt.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace tavlora {

void QtUserPrompt::showMessage(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtUserPrompt::askYesNo(const QString &text, const QString &caption)
{
    return QMessageBox::question(m_parent, caption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

std::optional<QString> QtUserPrompt::askText(const QString &prompt, const QString &title,
                                             const QString &initial)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_parent, title, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtUserPrompt::openFileName(const QString &caption, const QString &startPath,
                                   const QString &filter)
{
    return QFileDialog::getOpenFileName(m_parent, caption, startPath, filter);
}

QString QtUserPrompt::saveFileName(const QString &caption, const QString &startPath,
                                   const QString &filter)
{
    return QFileDialog::getSaveFileName(m_parent, caption, startPath, filter);
}

void DesktopUrlOpener::open(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

} // namespace tavlora
