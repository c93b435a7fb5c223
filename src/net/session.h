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
#include <optional>

namespace tavlora {

// Who this program is in a duel.
enum class ConnectionMode { Alone, Host, Client };

// The text form the duel's messages and logs use: "alone", "host", "client".
QString connectionModeText(ConnectionMode mode);

// The ports of the duel. 0 lets the system choose (tests). A client or a watcher connects from
// any local port: a fixed one fails while an earlier connection lingers, and no peer needs it.
struct SessionPorts {
    static constexpr quint16 DefaultHost = 7238;
    static constexpr quint16 DefaultWatcher = 7239;
    quint16 host = DefaultHost;       // the host listens here; the client connects to it
    quint16 watcher = DefaultWatcher; // a duellist listens here for a watcher
};

// A peer's address as the user types it: "host", "host:port" or "[IPv6]:port" (a bare IPv6
// address takes the default port).
struct HostPort {
    QString host;
    quint16 port = 0;
    bool operator==(const HostPort &) const = default;
};
// Empty when the text names no host or its port is not a number 1..65535.
std::optional<HostPort> parseHostPort(const QString &text, quint16 defaultPort);

// Which connection bytes arrived on.
enum class Peer { Opponent, Watcher };

// Why a connection attempt ended before it was made, where the system tells at once. An address
// that does not answer at all is left to the connect timer.
enum class ConnectFailure { Refused, NoSuchHost };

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
    // What may wait unsent for a peer. An honest peer reads as fast as a duel sends; one that
    // reads nothing would make the program hold everything sent to it, so past this its
    // connection is closed.
    static constexpr qint64 MaxQueued = 4 * 1024 * 1024;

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
    // Client: connects to the host at address ("host[:port]", by default ports.host) and
    // listens for a watcher; the connect timer runs until the connection is made or ConnectTicks
    // pass (then connectTimedOut). False, with nothing started, for an address that names no
    // host.
    bool connectTo(const QString &address);
    // Watcher: connects to a duellist's watcher port at address ("host[:port]", by default
    // ports.watcher); the connect timer runs as for connectTo.
    bool watch(const QString &address);
    // A duellist listens for a watcher unless it already does or the player allows none. False
    // when the watcher port cannot be taken (watcherPortError says why).
    bool listenForWatcher();
    bool watcherPortOpen() const { return m_watcherServer.isListening(); }
    QString watcherPortError() const { return m_watcherServer.errorString(); }
    // Whether the player lets anyone watch (on by default). Turned off, the watcher port closes
    // and a connected watcher is sent away; turned on in a duel, the port opens again. It only
    // concerns who watches this program, never a duel this program watches.
    bool watchersAllowed() const { return m_watchersAllowed; }
    void setWatchersAllowed(bool allowed);
    void stopConnectTimer() { m_connectTimer.stop(); }
    // Closes every connection and server; the mode goes back to Alone.
    void stop();
    // Closes the opponent connection alone.
    void closeOpponent();
    // Closes the watcher connection alone.
    void closeWatcher();

    bool opponentConnected() const override;
    bool watcherConnected() const;
    bool isListening() const { return m_opponentServer.isListening(); }
    bool connectPending() const { return m_connectTimer.isActive(); }
    // The connect timer ticks once a second; tests make it quicker.
    void setConnectTickInterval(int milliseconds) { m_connectTimer.setInterval(milliseconds); }
    quint16 opponentServerPort() const { return m_opponentServer.serverPort(); }
    quint16 watcherServerPort() const { return m_watcherServer.serverPort(); }
    // Bytes written to a peer's connection that it has not taken yet (beyond the system's own
    // buffers).
    qint64 bytesQueued(Peer peer) const;
    // The local address of the opponent connection when there is one, else this machine's first
    // non-loopback IPv4 address, else 127.0.0.1.
    QString localAddress() const;

    void SendToOpponent(const QString &body) override;
    void relayToWatcher(const QString &body) override;
    void sendToWatcher(const QString &body) override;
    // Passes a watcher's chat line on to the opponent, as it came.
    void relayToOpponent(const QString &body);
    // A message of the link between the two programs: to the opponent alone, never to the
    // watcher or the duel log.
    void sendPrivate(const QString &body);
    // Between two programs that can resume a dropped duel, closing the opponent connection on
    // purpose (and quitting) first says so, so that the close is not taken for a drop. A watcher
    // is always told (a program that does not know the word ignores it).
    void setSayByeOnClose(bool on) { m_sayByeOnClose = on; }
    // A host waiting for its dropped opponent: the duel port opens again on the port it had.
    // False when the port cannot be taken.
    bool listenForReturn();
    // A client whose connection dropped: a new connection to the host, the watcher's kept.
    // False for an address that names no host.
    bool reconnect(const QString &address);
    // A watching program whose connection dropped: a new connection to the duellist's watcher
    // port. False for an address that names no host.
    bool rewatch(const QString &address);
    // Closes the opponent connection without a word and without telling (a caller that
    // proved to be no returning opponent, a link gone silent).
    void dropOpponent();
    // Sends the opponent one last message of the link and closes the connection once it is
    // out, without telling (the peer learns what it needs from the message).
    void sendLastAndDrop(const QString &body);
    // Calls address on a connection of its own, sends body there and hangs up: a word for a
    // program this one no longer duels with. Whatever happens, the call ends within
    // ConnectTicks seconds; partingDelivered tells when the word went out.
    void sendParting(const QString &address, const QString &body);
    // A caller at the duel port that has not yet shown it is the opponent who dropped (or a
    // host that has not yet taken a returning client back) hears nothing of the duel: while
    // on trial, only sendPrivate reaches the opponent connection, and a new caller at the duel
    // port takes its place.
    void setOpponentOnTrial(bool onTrial) { m_opponentOnTrial = onTrial; }
    // Stops taking callers on the duel port.
    void closeDuelPort() { m_opponentServer.close(); }
    // Whether the last end of the opponent connection was this program's doing (a close, a
    // peer that did not read) rather than the peer's or the network's.
    bool opponentClosedHere() const { return m_opponentClosedHere; }
    // The same for the watcher connection.
    bool watcherClosedHere() const { return m_watcherClosedHere; }
    // What went wrong when the duel port could not be taken.
    QString lastError() const { return m_opponentServer.errorString(); }

signals:
    void modeChanged(ConnectionMode mode);
    void watcherModeChanged(bool watching);
    // The opponent connection was made (true) or ended (false).
    void opponentConnectionChanged(bool connected);
    void watcherConnectionChanged(bool connected);
    // A second watcher called while one is connected and was turned away.
    void watcherTurnedAway();
    // A peer left more than MaxQueued bytes unread: its connection was closed. Told before the
    // connection's own change, after the write that found it, never from inside that write.
    void peerNotReading(Peer peer);
    void connectTick(int ticksLeft);
    void connectTimedOut();
    // The attempt of connectTo or watch ended at once (the mode is back to Alone, as after the
    // time-out).
    void connectFailed(ConnectFailure why);
    // An error of a socket or server, as the system words it.
    void networkError(const QString &text);
    // A word of sendParting went out and its connection closed.
    void partingDelivered();
    // Bytes that arrived; the receive loop cuts them into messages.
    void received(Peer from, const QByteArray &bytes);

private:
    void adoptOpponent(QTcpSocket *socket);
    void adoptWatcher(QTcpSocket *socket);
    void acceptOpponent();
    void acceptWatcher();
    void startConnectTimer();
    // Ends a connection attempt that failed: the timer stops, the mode goes back to Alone and
    // the socket of the attempt closes.
    void endConnectAttempt();
    // A socket error while an attempt runs: a failure the system told at once ends it.
    void connectError(QAbstractSocket::SocketError error);
    QPointer<QTcpSocket> &socketOf(Peer peer)
    {
        return peer == Peer::Opponent ? m_opponent : m_watcher;
    }
    void close(Peer peer);
    void sayBye(Peer peer);
    // A new connection on the peer's side after a drop; a failed attempt is forgotten.
    bool callAgain(Peer peer, const QString &address, quint16 defaultPort);
    void write(Peer peer, const QByteArray &frame);
    void flushWritten();

    ConnectionMode m_mode = ConnectionMode::Alone;
    bool m_watcherMode = false;
    bool m_watchersAllowed = true;
    QString m_watcherName;
    QTcpServer m_opponentServer;
    QTcpServer m_watcherServer;
    QPointer<QTcpSocket> m_opponent;
    QPointer<QTcpSocket> m_watcher;
    QTimer m_connectTimer;
    int m_ticksLeft = 0;
    bool m_sayByeOnClose = false;
    bool m_opponentClosedHere = false;
    bool m_watcherClosedHere = false;
    bool m_opponentOnTrial = false;
    // The port the duel was listened on (the system's choice for port 0).
    quint16 m_listenedPort = 0;
};

} // namespace tavlora
