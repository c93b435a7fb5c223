#include "frame_reader.h"

#include "net/dispatcher.h"
#include "net/message_sender.h"
#include "net/protocol.h"
#include "textio/text_codec.h"

#include <algorithm>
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

// The body of the frame whose bytes before the end marker are `run`; empty when it has none. A
// sender never leaves a marker inside a body, so only the last start marker can begin this frame:
// what precedes it is the rest of a broken one. The search runs backwards since the start marker
// of a whole frame lies a body's length from the end.
QByteArrayView bodyOf(QByteArrayView run)
{
    qsizetype start = run.size() - 2;
    while (start >= 0 && !(run[start] == StartFirst && run[start + 1] == EndFirst))
        --start;
    if (start < 0 || run.size() - start < 4) // no marker, or nothing after the "x"
        return {};
    return run.sliced(start + 3);
}

// Cuts every frame ended in data after `start`, looking for end markers from searchFrom on, and
// hands each body to `take`. Returns where the unended rest begins, or -1 when take said stop.
qsizetype cutFrames(QByteArrayView data, qsizetype start, qsizetype searchFrom,
                    const FrameReader::BodySink &take)
{
    for (;;) {
        const qsizetype end = findMarker(data, searchFrom, EndFirst, StartFirst);
        if (end < 0)
            return start;
        const QByteArrayView body = bodyOf(data.sliced(start, end - start));
        if (!body.isEmpty() && !take(body))
            return -1;
        start = end + 2;
        searchFrom = start;
    }
}
} // namespace

QStringList FrameReader::push(QByteArrayView bytes)
{
    QStringList bodies;
    push(bytes, [&bodies](QByteArrayView body) {
        bodies.append(fromWin1252(body));
        return true;
    });
    return bodies;
}

void FrameReader::push(QByteArrayView bytes, const BodySink &take)
{
    // The bytes being cut are kept out of m_buffer meanwhile, so a body's taker may clear the
    // reader (its connection ended) without pulling them from under the cut; what is left then
    // goes with the connection.
    const int generation = m_generation;
    QByteArray held = std::move(m_buffer);
    // Nothing held is the usual case: the new bytes are cut where they lie and only their unended
    // rest is kept, so a flood is never copied whole. Bytes that continue a held frame are
    // appended where it lies, and only they are searched for an end marker (from the held bytes'
    // last one, since a marker may straddle the two): a frame trickled in small pieces costs in
    // proportion to its size, not to its size times the pieces.
    const qsizetype searchFrom = std::max<qsizetype>(held.size() - 1, 0);
    if (!held.isEmpty())
        held.append(bytes);
    const QByteArrayView data = held.isEmpty() ? bytes : QByteArrayView(held);
    const qsizetype rest = cutFrames(data, 0, searchFrom, take);
    if (rest < 0 || generation != m_generation) {
        clear();
        return;
    }
    if (rest == 0 && !held.isEmpty())
        m_buffer = std::move(held);
    else // the unended rest lies within the new bytes
        m_buffer = data.sliced(rest).toByteArray();
    if (m_buffer.size() > MaxPending) {
        ++m_overflows;
        m_buffer.clear();
    }
}

void FrameReader::clear()
{
    m_buffer.clear();
    ++m_generation;
}

ReceiveLoop::ReceiveLoop(const Dispatcher &dispatcher, MessageSender &sender)
    : m_dispatcher(dispatcher)
    , m_sender(sender)
{}

void ReceiveLoop::receive(QByteArrayView bytes)
{
    const int overflowsBefore = m_reader.overflows();
    // Each body is handled as it is cut: a flood never piles up as a list of messages.
    m_reader.push(bytes, [this](QByteArrayView raw) {
        const QString body = fromWin1252(raw);
        if (!m_sender.opponentConnected())
            return false;
        // The link's own messages stay between the two programs.
        if (!wire::isLinkBody(body)) {
            if (logCopy)
                logCopy(QStringLiteral("Remote-") + body);
            m_sender.relayToWatcher(body);
        }
        m_dispatcher.ProcessMessage(body);
        return m_sender.opponentConnected();
    });
    if (m_reader.overflows() != overflowsBefore && onOverflow)
        onOverflow(QStringLiteral("The opponent sent more than %1 bytes without ending a "
                                  "message; they were discarded.")
                       .arg(FrameReader::MaxPending));
}

} // namespace tavlora
