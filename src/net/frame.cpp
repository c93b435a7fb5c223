/*
 * Builds one outgoing frame in Windows-1252, first removing marker pairs from the body until a
 * pass finds none.
 */
#include "frame.h"

#include "textio/text_codec.h"

namespace tavlora::Frame {

QByteArray frameFor(const QString &body)
{
    QString text = body;
    for (;;) {
        const qsizetype before = text.size();
        text.remove(Start);
        text.remove(End);
        if (text.size() == before)
            break;
    }
    return toWin1252(Start + u'x' + text + End);
}

} // namespace tavlora::Frame
