#include "frame_reader.h"

#include "cards/text_codec.h"
#include "net/dispatcher.h"
#include "net/message_sender.h"

#include <cstring>
#include <utility>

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
// what precedes it is the rest of a broken one. The search runs backwards since the start marker
// of a whole frame lies a body's length from the end.
QString bodyOf(QByteArrayView run)
{
    qsizetype start = run.size() - 2;
    while (start >= 0 && !(run[start] == StartFirst && run[start + 1] == EndFirst))
        --start;
    if (start < 0 || run.size() - start < 4) // no marker, or nothing after the "x"
        return {};
    return fromWin1252(run.sliced(start + 3));
}

// Cuts every frame ended in data after `start`, looking for end markers from searchFrom on, and
// returns where the unended rest begins.
qsizetype cutFrames(QByteArrayView data, qsizetype start, qsizetype searchFrom, QStringList &bodies)
{
    for (;;) {
        const qsizetype end = findMarker(data, searchFrom, EndFirst, StartFirst);
        if (end < 0)
            return start;
        QString body = bodyOf(data.sliced(start, end - start));
        if (!body.isEmpty())
            bodies.append(std::move(body));
        start = end + 2;
        searchFrom = start;
    }
}
} // namespace

QStringList FrameReader::push(QByteArrayView bytes)
{
    QStringList bodies;
    if (pending() == 0) {
        // Nothing held (the usual case): cut straight from the new bytes and keep only their
        // unended rest, so a flood is never copied whole.
        m_buffer = bytes.sliced(cutFrames(bytes, 0, 0, bodies)).toByteArray();
        m_start = 0;
    } else {
        // A marker may straddle the held and the new bytes: look again from the held bytes' last
        // one.
        const qsizetype searchFrom = std::max(m_start, m_buffer.size() - 1);
        m_buffer.append(bytes);
        m_start = cutFrames(m_buffer, m_start, searchFrom, bodies);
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
