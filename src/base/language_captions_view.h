#pragma once

#include <QString>

#include <span>

class QWidget;

namespace tavlora {

// One caption the language file can replace: its key in the window's section and the object name
// of the control that shows it. A null control stands for the window title.
struct LanguageCaption {
    const char *key;
    const char *control;
};

// Gives the window's controls the captions of its section of the language file: a label's or a
// button's text, a group box's title, the window title. Returns false, changing nothing, when the
// language file does not exist.
bool applyLanguageCaptions(QWidget &window, const QString &languageFile, const QString &section,
                           std::span<const LanguageCaption> captions);

} // namespace tavlora
