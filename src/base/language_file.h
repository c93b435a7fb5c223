#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavlora {

// The captions a window takes from the language file: the value of each key of the window's
// section, in the order of keys. A key that is missing or empty gives an empty caption, so a
// partial translation blanks what it leaves out rather than mixing languages. nullopt when the
// file does not exist: the window then keeps its built-in captions.
std::optional<QStringList> readLanguageCaptions(const QString &languageFile, const QString &section,
                                                const QStringList &keys);

} // namespace tavlora
