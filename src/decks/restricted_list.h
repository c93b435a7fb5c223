#pragma once

#include <QString>
#include <QStringList>

namespace tavlora {

// Copies of a card allowed per deck entry: 1 for a limited name, 2 for a semi-limited one,
// 3 for every other card. Names match without regard to letter case and nothing else: blanks
// and punctuation must be as in the list.
qint16 RestrictedLimit(const QString &name);

// The names of one class of the list, in the order shown.
QStringList restrictedNames(qint16 limit);

// The restricted list as the deck editor's Text1 shows it: 44 lines, each ended by CR LF.
QString restrictedListText();

} // namespace tavlora
