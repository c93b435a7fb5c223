#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavlora {

class Dispatcher;
class MessageSender;

// Cuts the bytes of a connection into message bodies. A frame is the start marker (FE FF), "x",
// the body and the end marker (FF FE); one read may hold several frames or a part of one. Pure:
// bytes in, bodies out, no socket.
//
// Each run of bytes up to an end marker is one frame: what precedes its last start marker is
// noise from a broken stream and goes, as does a run without any start marker (no later frame
// waits behind it); the leading "x" is dropped and empty bodies are skipped.
//
// What waits for an end marker is held up to MaxPending bytes (checked after each push, so the
// buffer never exceeds that plus one read). Past that the peer is not sending frames of this
// program: the held bytes are discarded and the reader resynchronises on the next
// start marker after the next end marker (the rest of the runaway frame arrives without a start
// marker and is thrown away). `overflows()` counts these discards so the caller can say so.
class FrameReader {
public:
    // Far above the largest message (a graveyard list, a chat line), far below harm.
    static constexpr qsizetype MaxPending = 64 * 1024;

    // Takes the bytes of one body, valid during the call; false stops the cut, and the rest of
    // the bytes is dropped.
    using BodySink = std::function<bool(QByteArrayView)>;

    // Appends bytes and hands each body completed by them to take, in order. take may clear the
    // reader (its connection ended): the cut stops there.
    void push(QByteArrayView bytes, const BodySink &take);
    // The same, collecting the bodies as Windows-1252 text.
    QStringList push(QByteArrayView bytes);
    // Bytes held while waiting for an end marker.
    qsizetype pending() const { return m_buffer.size(); }
    // Room for held bytes before the buffer must grow.
    qsizetype heldCapacity() const { return m_buffer.capacity(); }
    int overflows() const { return m_overflows; }
    void clear();

private:
    QByteArray m_buffer;
    int m_overflows = 0;
    int m_generation = 0; // counts clear(), so a cut sees one made by a body's taker
};

// The receive loop of the opponent connection: each body cut from the bytes is copied as
// "Remote-" + body to the duel log, relayed to a connected watcher and handed to the dispatcher,
// one at a time in arrival order. It stops as soon as the connection is gone, since a handler may
// end it; what is left is dropped with the connection.
class ReceiveLoop {
public:
    ReceiveLoop(const Dispatcher &dispatcher, MessageSender &sender);

    std::function<void(const QString &)> logCopy;
    // Told once per discard at the cap, with a line for the log.
    std::function<void(const QString &)> onOverflow;

    void receive(QByteArrayView bytes);
    // Forgets a half-received frame (the connection ended).
    void reset() { m_reader.clear(); }
    const FrameReader &reader() const { return m_reader; }

private:
    const Dispatcher &m_dispatcher;
    MessageSender &m_sender;
    FrameReader m_reader;
};

} // namespace tavlora
