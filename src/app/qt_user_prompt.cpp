/*
 * Implements the prompt and URL services with modal Qt dialogs over the parent window set on the
 * prompt; each dialog runs to its end before the call returns.
 */
#include "qt_user_prompt.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

namespace tavlora {

// Texts carry deck entries, card names and a peer's name: shown as typed, never as markup, so
// no one can put a link or a picture into another player's dialog.
void QtUserPrompt::showMessage(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtUserPrompt::askYesNo(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    box.setTextFormat(Qt::PlainText);
    // Only the Yes button returns true.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtUserPrompt::askText(const QString &prompt, const QString &title,
                                             const QString &initial)
{
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(title);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    // The prompt goes into the dialog's own labels, so they are switched to plain text as well,
    // for the same reason as the message boxes.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString QtUserPrompt::openFileName(const QString &caption, const QString &startPath,
                                   const QString &filter)
{
    // The file dialogs return an empty string when the user cancels.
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
