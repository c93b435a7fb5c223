#pragma once

#include "net/message_sender.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace tavlora {

// Who this program is in a duel.
enum class ConnectionMode { Alone, Host, Client };

// The text form the duel's messages and logs use: "alone", "host", "client".
QString connectionModeText(ConnectionMode mode);

// The ports of the duel. 0 lets the system choose (tests).
struct SessionPorts {
    static constexpr quint16 DefaultHost = 7238;
    static constexpr quint16 DefaultClient = 7237;
    static constexpr quint16 DefaultWatcher = 7239;
    quint16 host = DefaultHost;       // the host listens here; the client connects to it
    quint16 client = DefaultClient;   // the client's own end of the duel connection
    quint16 watcher = DefaultWatcher; // a duellist listens here for a watcher
};

// Which connection bytes arrived on.
enum class Peer { Opponent, Watcher };

// The duel connection: both servers and sockets (the opponent and the watcher), the connect
// timer, the mode and whether this program only watches. Every message of the program leaves
// through it (MessageSender); received bytes are handed on through `received`.
class Session : public QObject, public MessageSender {
    Q_OBJECT
public:
    // How long a connection attempt may take, in ticks of the connect timer (one a second).
    static constexpr int ConnectTicks = 10;
    // What a socket may hold unread; the receiver takes everything at each arrival.
    static constexpr qint64 ReadBufferSize = 64 * 1024;

    explicit Session(QObject *parent = nullptr);
    ~Session() override;

    SessionPorts ports;
    // Receives the "Local-" copy of every message sent (the duel log file).
    std::function<void(const QString &)> logCopy;

    ConnectionMode mode() const { return m_mode; }
    void setMode(ConnectionMode mode);
    bool WatcherMode() const { return m_watcherMode; }
    void setWatcherMode(bool watching);
    // The name of the program watching this one (a duellist), or empty.
    const QString &WatcherName() const { return m_watcherName; }
    void setWatcherName(const QString &name) { m_watcherName = name; }

    // Host: listens for the opponent on ports.host and for a watcher on ports.watcher. False
    // when the opponent's port cannot be taken.
    bool listen();
    // Client: connects to the host at address and listens for a watcher; the connect timer runs
    // until the connection is made or ConnectTicks pass (then connectTimedOut).
    void connectTo(const QString &address);
    // Watcher: connects to a duellist's watcher port at address.
    void watch(const QString &address);
    // Closes every connection and server; the mode goes back to Alone.
    void stop();
    // Closes the opponent connection alone.
    void closeOpponent();

    bool opponentConnected() const override;
    bool watcherConnected() const;
    bool isListening() const { return m_opponentServer.isListening(); }
    bool connectPending() const { return m_connectTimer.isActive(); }
    // The connect timer ticks once a second; tests make it quicker.
    void setConnectTickInterval(int milliseconds) { m_connectTimer.setInterval(milliseconds); }
    quint16 opponentServerPort() const { return m_opponentServer.serverPort(); }
    quint16 watcherServerPort() const { return m_watcherServer.serverPort(); }
    // The local address of the opponent connection when there is one, else this machine's first
    // non-loopback IPv4 address, else 127.0.0.1.
    QString localAddress() const;

    void SendToOpponent(const QString &body) override;
    void relayToWatcher(const QString &body) override;
    void sendToWatcher(const QString &body) override;

signals:
    void modeChanged(ConnectionMode mode);
    void watcherModeChanged(bool watching);
    // The opponent connection was made (true) or ended (false).
    void opponentConnectionChanged(bool connected);
    void watcherConnectionChanged(bool connected);
    void connectTick(int ticksLeft);
    void connectTimedOut();
    // An error of a socket or server, as the system words it.
    void networkError(const QString &text);
    // Bytes that arrived; the receive loop cuts them into messages.
    void received(Peer from, const QByteArray &bytes);

private:
    void adoptOpponent(QTcpSocket *socket);
    void adoptWatcher(QTcpSocket *socket);
    void acceptOpponent();
    void acceptWatcher();
    bool listenForWatcher();
    void write(QTcpSocket *socket, const QByteArray &frame);

    ConnectionMode m_mode = ConnectionMode::Alone;
    bool m_watcherMode = false;
    QString m_watcherName;
    QTcpServer m_opponentServer;
    QTcpServer m_watcherServer;
    QPointer<QTcpSocket> m_opponent;
    QPointer<QTcpSocket> m_watcher;
    QTimer m_connectTimer;
    int m_ticksLeft = 0;
};

} // namespace tavlora
