/*
 * Reads the window's captions from the language file in one call. It then gives each text, matched
 * by position to its entry, to the window title or to the named child control.
 */
#include "language_captions_view.h"

#include "base/language_file.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

namespace tavlora {

bool applyLanguageCaptions(QWidget &window, const QString &languageFile, const QString &section,
                           std::span<const LanguageCaption> captions)
{
    QStringList keys;
    for (const LanguageCaption &caption : captions)
        keys.append(QString::fromLatin1(caption.key));
    const std::optional<QStringList> texts = readLanguageCaptions(languageFile, section, keys);
    if (!texts)
        return false;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString &text = (*texts)[i];
        const char *control = captions[size_t(i)].control;
        // A null control name takes the text as the window title.
        if (!control) {
            window.setWindowTitle(text);
            continue;
        }
        QWidget *widget = window.findChild<QWidget *>(QString::fromLatin1(control));
        // A child that is missing or of another kind is skipped. Group boxes are tested first,
        // then labels, then buttons.
        if (auto *box = qobject_cast<QGroupBox *>(widget))
            box->setTitle(text);
        else if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(text);
    }
    return true;
}

} // namespace tavlora
