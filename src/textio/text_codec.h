#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tavlora {

// Files and the wire carry Windows-1252, one byte per character. A file that starts with a
// UTF-8 byte-order mark is read as UTF-8 instead, so a set or deck file saved by a modern editor
// still works; everything we write is Windows-1252.
QString decodeFileText(const QByteArray &bytes);
QString fromWin1252(QByteArrayView bytes);
// Characters Windows-1252 cannot hold become "?".
QByteArray toWin1252(QStringView text);

} // namespace tavlora
