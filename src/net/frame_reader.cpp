#include "frame_reader.h"

#include "cards/text_codec.h"
#include "net/dispatcher.h"
#include "net/message_sender.h"

#include <cstring>

namespace tavlora {

namespace {
constexpr char StartFirst = char(0xFE);
constexpr char EndFirst = char(0xFF);

// The position of the first two-byte marker (first, second) in data from `from` on, or -1.
qsizetype findMarker(QByteArrayView data, qsizetype from, char first, char second)
{
    const char *begin = data.data();
    const qsizetype size = data.size();
    while (from + 1 < size) {
        const void *hit = std::memchr(begin + from, first, size_t(size - from - 1));
        if (!hit)
            return -1;
        const qsizetype at = static_cast<const char *>(hit) - begin;
        if (begin[at + 1] == second)
            return at;
        from = at + 1;
    }
    return -1;
}

// The body of the frame whose bytes before the end marker are `run`; null when it has none. A
// sender never leaves a marker inside a body, so only the last start marker can begin this frame:
// what precedes it is the rest of a broken one.
QString bodyOf(QByteArrayView run)
{
    const qsizetype start = run.lastIndexOf(QByteArrayView("\xfe\xff", 2));
    if (start < 0 || run.size() - start < 4) // no marker, or nothing after the "x"
        return {};
    return fromWin1252(run.sliced(start + 3));
}
} // namespace

QStringList FrameReader::push(QByteArrayView bytes)
{
    QStringList bodies;
    // A marker may straddle the old and the new bytes: look again from the held bytes' last one.
    qsizetype searchFrom = std::max(m_start, m_buffer.size() - 1);
    m_buffer.append(bytes);
    for (;;) {
        const qsizetype end = findMarker(m_buffer, searchFrom, EndFirst, StartFirst);
        if (end < 0)
            break;
        const QString body = bodyOf(QByteArrayView(m_buffer).sliced(m_start, end - m_start));
        if (!body.isEmpty())
            bodies.append(body);
        m_start = end + 2;
        searchFrom = m_start;
    }
    if (pending() > MaxPending) {
        ++m_overflows;
        m_start = m_buffer.size();
    }
    // Consumed bytes go once per push, not once per frame, so a flood stays linear.
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    return bodies;
}

void FrameReader::clear()
{
    m_buffer.clear();
    m_start = 0;
}

ReceiveLoop::ReceiveLoop(const Dispatcher &dispatcher, MessageSender &sender)
    : m_dispatcher(dispatcher)
    , m_sender(sender)
{}

void ReceiveLoop::receive(QByteArrayView bytes)
{
    const int overflowsBefore = m_reader.overflows();
    const QStringList bodies = m_reader.push(bytes);
    for (const QString &body : bodies) {
        if (!m_sender.opponentConnected())
            break;
        if (logCopy)
            logCopy(QStringLiteral("Remote-") + body);
        m_sender.relayToWatcher(body);
        m_dispatcher.ProcessMessage(body);
    }
    if (m_reader.overflows() != overflowsBefore && onOverflow)
        onOverflow(QStringLiteral("The opponent sent more than %1 bytes without ending a "
                                  "message; they were discarded.")
                       .arg(FrameReader::MaxPending));
}

} // namespace tavlora
