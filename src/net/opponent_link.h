#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <functional>

namespace tavlora {

namespace Frame {
// The frame markers as characters of the Windows-1252 text.
inline const QString Start = QString(QChar(0xFE)) + QChar(0xFF);
inline const QString End = QString(QChar(0xFF)) + QChar(0xFE);
} // namespace Frame

// The sending side of the duel connection: frames a message body and writes it to the opponent
// socket and to the watcher socket, each only while it is connected.
class OpponentLink {
public:
    // Receives the "Local-" copy of every sent message while duel logging is on.
    std::function<void(const QString &)> logCopy;

    void setOpponentSocket(QTcpSocket *socket) { m_opponent = socket; }
    void setWatcherSocket(QTcpSocket *socket) { m_watcher = socket; }
    QTcpSocket *opponentSocket() const { return m_opponent; }
    QTcpSocket *watcherSocket() const { return m_watcher; }
    bool opponentConnected() const;

    // The bytes of the frame that carries body ("x" + body between the markers, markers inside
    // the body removed).
    static QByteArray frameFor(const QString &body);

    void SendToOpponent(const QString &message);

private:
    QPointer<QTcpSocket> m_opponent;
    QPointer<QTcpSocket> m_watcher;
};

} // namespace tavlora
