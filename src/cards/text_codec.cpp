/*
 * Converts text to and from Windows-1252 bytes. File text that starts with the UTF-8 byte-order
 * mark is read as UTF-8 without the mark; any other file text is read as Windows-1252.
 */
#include "text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tavlora {

QString fromWin1252(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}

QByteArray toWin1252(const QString &text)
{
    QStringEncoder encoder("windows-1252");
    return encoder.encode(text);
}

QString decodeFileText(const QByteArray &bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom))
        return QString::fromUtf8(bytes.constData() + bom.size(), bytes.size() - bom.size());
    return fromWin1252(bytes);
}

} // namespace tavlora
