/*
 * Frames each outgoing message and writes the same bytes to the opponent and watcher sockets,
 * skipping any socket that is missing or not connected.
 */
#include "opponent_link.h"

#include "cards/text_codec.h"

namespace tavlora {

namespace {
bool connected(const QTcpSocket *socket)
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}
} // namespace

bool OpponentLink::opponentConnected() const
{
    return connected(m_opponent);
}

QByteArray OpponentLink::frameFor(const QString &body)
{
    QString text = body;
    text.remove(Frame::Start);
    text.remove(Frame::End);
    return toWin1252(Frame::Start + u'x' + text + Frame::End);
}

void OpponentLink::SendToOpponent(const QString &message)
{
    // The log copy is made before any write, even when neither socket is connected.
    if (logCopy)
        logCopy(QStringLiteral("Local-") + message);
    const QByteArray frame = frameFor(message);
    if (connected(m_opponent))
        m_opponent->write(frame);
    if (connected(m_watcher))
        m_watcher->write(frame);
}

} // namespace tavlora
