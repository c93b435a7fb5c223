#pragma once

#include <QByteArray>
#include <QString>

namespace tavlora {

namespace Frame {
// The frame markers as characters of the Windows-1252 text.
inline const QString Start = QString(QChar(0xFE)) + QChar(0xFF);
inline const QString End = QString(QChar(0xFF)) + QChar(0xFE);

// The bytes of the frame that carries body: the start marker, "x", the body, the end marker, in
// Windows-1252. Markers inside the body are removed until none is left, since removing one can
// join its neighbours into another (FF FF FE FE holds an end marker again once the inner one goes).
QByteArray frameFor(const QString &body);
} // namespace Frame

} // namespace tavlora
