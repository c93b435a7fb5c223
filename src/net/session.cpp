/*
 * Runs one duel's network links: two listening servers (the duel port and the watcher port), at
 * most one opponent socket and one watcher socket, a connect timer and the mode. listen, connectTo
 * and watch each begin with stop(), so every new role starts from nothing; sockets that are
 * accepted or created pass through adoptOpponent or adoptWatcher, which wire their signals and
 * hand arriving bytes on through received. Outgoing messages are framed and go through write,
 * which drops a peer whose unsent queue passes MaxQueued and reports this through a queued call.
 * The closedHere flags tell ends this side caused (close, write) from ends the peer caused (the
 * disconnected handlers).
 */
#include "session.h"

#include "net/frame.h"
#include "net/protocol.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QNetworkInterface>

namespace tavlora {

// Alone leaves the switch and reaches the final return, as does any value outside the enum, so
// every input yields one of the three words.
QString connectionModeText(ConnectionMode mode)
{
    switch (mode) {
    case ConnectionMode::Host:
        return QStringLiteral("host");
    case ConnectionMode::Client:
        return QStringLiteral("client");
    case ConnectionMode::Alone:
        break;
    }
    return QStringLiteral("alone");
}

// Bracketed text is split at the first ']': "[::1]:8000" gives host "::1" and port 8000, and
// "[::1]" keeps defaultPort. Unbracketed text is split only when it holds exactly one colon, so
// "fe80::1" stays a whole host with the default port.
std::optional<HostPort> parseHostPort(const QString &text, quint16 defaultPort)
{
    const QString address = text.trimmed();
    QString host = address;
    QString port;
    if (address.startsWith(u'[')) {
        const qsizetype close = address.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        // For "[]" the host is empty, and the check below refuses it.
        host = address.mid(1, close - 1);
        const QStringView rest = QStringView(address).sliced(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return std::nullopt;
            port = rest.sliced(1).toString();
        }
    } else if (address.count(u':') == 1) {
        const qsizetype colon = address.indexOf(u':');
        host = address.left(colon);
        port = address.mid(colon + 1);
    }
    // An empty host or one with a space yields nullopt, whatever the port.
    if (host.isEmpty() || host.contains(u' '))
        return std::nullopt;
    HostPort result{host, defaultPort};
    // A port part that was given must be a whole number from 1 to 65535. A leading '+' is refused
    // explicitly, so "h:+80" yields nullopt.
    if (!port.isNull()) {
        bool ok = false;
        const uint value = port.toUInt(&ok);
        if (!ok || value == 0 || value > 65535 || port.startsWith(u'+'))
            return std::nullopt;
        result.port = quint16(value);
    }
    return result;
}

namespace {
// Accepts a null pointer, since a QPointer reads null once its socket is deleted.
bool isConnected(const QTcpSocket *socket)
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

// A move is a handful of small frames that must arrive at once; what a peer may leave unread is
// bounded.
void tune(QTcpSocket *socket)
{
    // LowDelayOption turns off Nagle's algorithm, so each small frame leaves without waiting to be
    // merged with later ones.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setReadBufferSize(Session::ReadBufferSize);
}

// The pointer is cleared and every signal of the socket cut before abort(), so nothing the abort
// emits reaches this Session. deleteLater allows this to be called from inside one of the socket's
// own signals, as callAgain's error handler does.
void dispose(QPointer<QTcpSocket> &socket)
{
    if (!socket)
        return;
    QTcpSocket *s = socket;
    socket = nullptr;
    s->disconnect();
    s->abort();
    s->deleteLater();
}
} // namespace

Session::Session(QObject *parent)
    : QObject(parent)
{
    m_connectTimer.setInterval(1000);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        // Each tick counts down from ConnectTicks: with 10 it emits 9 … 0, and at 0 the attempt
        // ends and connectTimedOut follows, ten ticks after the start.
        --m_ticksLeft;
        emit connectTick(m_ticksLeft);
        if (m_ticksLeft > 0)
            return;
        endConnectAttempt();
        emit connectTimedOut();
    });
    connect(&m_opponentServer, &QTcpServer::newConnection, this, &Session::acceptOpponent);
    connect(&m_watcherServer, &QTcpServer::newConnection, this, &Session::acceptWatcher);
    // What was written while the loop handled its events goes out as the loop turns again,
    // before it polls: left to itself, a socket waits for a poll to call it writable, which
    // costs the other side of every move one more turn of the loop.
    if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance()) {
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &Session::flushWritten);
        connect(loop, &QAbstractEventDispatcher::awake, this, &Session::flushWritten);
    }
}

// Bye frames are written and flushed while the sockets still exist; the sockets themselves are
// children of this object.
Session::~Session()
{
    // Quitting ends the duel on purpose.
    sayBye(Peer::Opponent);
    sayBye(Peer::Watcher);
    // No signal reaches a half-destroyed owner.
    if (m_opponent)
        m_opponent->disconnect(this);
    if (m_watcher)
        m_watcher->disconnect(this);
}

void Session::setMode(ConnectionMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
}

void Session::setWatcherMode(bool watching)
{
    if (m_watcherMode == watching)
        return;
    m_watcherMode = watching;
    emit watcherModeChanged(watching);
}

bool Session::opponentConnected() const
{
    return isConnected(m_opponent);
}

bool Session::watcherConnected() const
{
    return isConnected(m_watcher);
}

// The address of a live opponent connection comes first, because it is the interface the peer
// actually reached.
QString Session::localAddress() const
{
    if (isConnected(m_opponent))
        return m_opponent->localAddress().toString();
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QHostAddress(QHostAddress::LocalHost).toString();
}

void Session::adoptOpponent(QTcpSocket *socket)
{
    // The previous opponent socket is disposed first, so at most one is ever held.
    dispose(m_opponent);
    m_opponent = socket;
    // Parented so the socket dies with the Session at the latest, including sockets taken from the
    // server.
    socket->setParent(this);
    tune(socket);
    connect(socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer.stop();
        emit opponentConnectionChanged(true);
    });
    // Reached only when the peer or the network ends the link, because close and dispose cut these
    // signals before they abort, so the flag is cleared here.
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        m_opponentClosedHere = false;
        emit opponentConnectionChanged(false);
    });
    connect(socket, &QTcpSocket::readyRead, this,
            [this, socket] { emit received(Peer::Opponent, socket->readAll()); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket](QAbstractSocket::SocketError error) {
                // While a client attempt runs, errors go to connectError. Afterwards any error
                // except the peer's own close is reported, and that close is already told by
                // disconnected.
                if (m_connectTimer.isActive() && !m_watcherMode)
                    connectError(error);
                else if (error != QAbstractSocket::RemoteHostClosedError)
                    emit networkError(socket->errorString());
            });
}

void Session::adoptWatcher(QTcpSocket *socket)
{
    dispose(m_watcher);
    m_watcher = socket;
    socket->setParent(this);
    tune(socket);
    connect(socket, &QTcpSocket::connected, this, [this] { emit watcherConnectionChanged(true); });
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        m_watcherClosedHere = false;
        emit watcherConnectionChanged(false);
    });
    connect(socket, &QTcpSocket::readyRead, this,
            [this, socket] { emit received(Peer::Watcher, socket->readAll()); });
    // Watcher socket errors matter only during a watch attempt; at other times they go unreported.
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (m_connectTimer.isActive() && m_watcherMode)
            connectError(error);
    });
}

void Session::endConnectAttempt()
{
    m_connectTimer.stop();
    setMode(ConnectionMode::Alone);
    closeOpponent();
    // In watch mode the attempt's socket is the watcher socket, and closeOpponent does not touch
    // it.
    if (m_watcherMode && !watcherConnected())
        dispose(m_watcher); // the duellist to watch never answered
}

void Session::connectError(QAbstractSocket::SocketError error)
{
    ConnectFailure why;
    // Only refusal and an unknown host end the attempt at once. Other errors, such as a socket
    // time-out, leave it to the connect timer.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        why = ConnectFailure::Refused;
        break;
    case QAbstractSocket::HostNotFoundError:
        why = ConnectFailure::NoSuchHost;
        break;
    default:
        return; // no answer: the timer tells
    }
    endConnectAttempt();
    emit connectFailed(why);
}

namespace {
// Takes the callers waiting on a server: the first while none is connected, the others turned
// away, since a duel has one opponent and one watcher at a time.
// Returns how many were turned away.
template <typename Adopt> int acceptOne(QTcpServer &server, bool connected, Adopt adopt)
{
    // Drains every pending caller in one call. With three waiting and none connected, the first is
    // adopted, two are aborted and 2 is returned.
    int turnedAway = 0;
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        if (connected) {
            socket->abort();
            socket->deleteLater();
            ++turnedAway;
            continue;
        }
        // A socket taken from the server is already connected, so its connected signal never
        // fires. This is why the adopt callbacks below emit the change themselves.
        adopt(socket);
        connected = true;
    }
    return turnedAway;
}
} // namespace

void Session::acceptOpponent()
{
    // A caller on trial gives way to a newer one, so that callers who never prove anything
    // cannot keep the port from the returning opponent, who proves itself at once.
    const bool taken = opponentConnected() && !m_opponentOnTrial;
    acceptOne(m_opponentServer, taken, [this](QTcpSocket *socket) {
        adoptOpponent(socket);
        emit opponentConnectionChanged(true);
    });
    // One opponent per duel: a later caller must not be greeted into this duel, even once this
    // opponent has gone. A new duel listens again.
    if (m_opponent && !m_opponentOnTrial)
        m_opponentServer.close();
}

void Session::acceptWatcher()
{
    const int turnedAway =
        acceptOne(m_watcherServer, watcherConnected(), [this](QTcpSocket *socket) {
            adoptWatcher(socket);
            emit watcherConnectionChanged(true);
        });
    for (int i = 0; i < turnedAway; ++i)
        emit watcherTurnedAway();
}

bool Session::listenForWatcher()
{
    // Having nothing to do counts as success, whether watchers are refused or the port is already
    // open.
    if (!m_watchersAllowed || m_watcherServer.isListening())
        return true;
    return m_watcherServer.listen(QHostAddress::Any, ports.watcher);
}

void Session::setWatchersAllowed(bool allowed)
{
    if (m_watchersAllowed == allowed)
        return;
    m_watchersAllowed = allowed;
    if (m_watcherMode)
        return; // this program watches: the setting is about others watching it
    if (allowed) {
        // When Alone, the port stays shut until listen or connectTo opens it.
        if (m_mode != ConnectionMode::Alone)
            listenForWatcher();
        return;
    }
    // The port shuts first, so no new watcher arrives while the current one is told goodbye and
    // dropped.
    m_watcherServer.close();
    closeWatcher();
}

void Session::startConnectTimer()
{
    // The count is reset before each start, so every attempt gets the full ConnectTicks.
    m_ticksLeft = ConnectTicks;
    m_connectTimer.start();
}

bool Session::listen()
{
    stop();
    setMode(ConnectionMode::Host);
    if (!m_opponentServer.listen(QHostAddress::Any, ports.host)) {
        emit networkError(m_opponentServer.errorString());
        return false;
    }
    // The port actually bound is kept, so that listenForReturn reopens the same port even when
    // ports.host is 0.
    m_listenedPort = m_opponentServer.serverPort();
    // Failing to take the watcher port does not fail listen; watcherPortOpen and watcherPortError
    // report it.
    listenForWatcher();
    return true;
}

bool Session::listenForReturn()
{
    return m_opponentServer.isListening() ||
           m_opponentServer.listen(QHostAddress::Any, m_listenedPort);
}

bool Session::callAgain(Peer peer, const QString &address, quint16 defaultPort)
{
    const auto target = parseHostPort(address, defaultPort);
    if (!target)
        return false;
    // This is a reference to the member pointer itself; the error lambda below captures it, and it
    // lives as long as the Session.
    QPointer<QTcpSocket> &current = socketOf(peer);
    dispose(current);
    auto *socket = new QTcpSocket(this);
    if (peer == Peer::Opponent)
        adoptOpponent(socket);
    else
        adoptWatcher(socket);
    // A failed attempt is forgotten: the caller tries again.
    connect(socket, &QTcpSocket::errorOccurred, this, [&current, socket] {
        // The check against the current socket keeps a newer connection from being disposed when
        // an older socket reports late. The adopt handler was connected earlier, so it runs first
        // and has already reported the error.
        if (current == socket && socket->state() != QAbstractSocket::ConnectedState)
            dispose(current);
    });
    socket->connectToHost(target->host, target->port);
    return true;
}

bool Session::reconnect(const QString &address)
{
    return callAgain(Peer::Opponent, address, ports.host);
}

bool Session::rewatch(const QString &address)
{
    return callAgain(Peer::Watcher, address, ports.watcher);
}

namespace {
// Closes the socket once what was written has gone, and frees it then or when time is up.
void hangUpWhenSent(QTcpSocket *socket)
{
    // disconnectFromHost waits until pending bytes are written, then closes, and disconnected
    // frees the socket. The single-shot timer uses the socket as its context, so it is dropped if
    // the socket goes first; otherwise it aborts after ConnectTicks seconds.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(Session::ConnectTicks * 1000, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->disconnectFromHost();
}
} // namespace

void Session::sendLastAndDrop(const QString &body)
{
    if (!isConnected(m_opponent)) {
        dropOpponent();
        return;
    }
    QTcpSocket *socket = m_opponent;
    // The member is cleared and this Session's signals are cut, so the hang-up emits no
    // opponentConnectionChanged; the socket is freed on its own schedule.
    m_opponent = nullptr;
    m_opponentClosedHere = false;
    socket->disconnect(this);
    socket->write(Frame::frameFor(body));
    hangUpWhenSent(socket);
}

void Session::sendParting(const QString &address, const QString &body)
{
    // Nothing here touches the current opponent connection or the mode; the call lives only on its
    // own socket.
    const auto target = parseHostPort(address, ports.host);
    if (!target)
        return;
    auto *socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::connected, socket, [this, socket, body] {
        socket->write(Frame::frameFor(body));
        connect(socket, &QTcpSocket::disconnected, this, &Session::partingDelivered);
        hangUpWhenSent(socket);
    });
    // Any error, or ConnectTicks seconds without the word going out, deletes the socket. Each of
    // these is tied to the socket, so none fires after it is gone.
    connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
    // An address that never answers.
    QTimer::singleShot(ConnectTicks * 1000, socket, &QObject::deleteLater);
    socket->connectToHost(target->host, target->port);
}

void Session::dropOpponent()
{
    // No signal follows, because dispose cuts the socket's signals before aborting.
    dispose(m_opponent);
    m_opponentClosedHere = false;
}

bool Session::connectTo(const QString &address)
{
    // Parsing comes before stop(), so an unusable address leaves the current session untouched.
    const auto target = parseHostPort(address, ports.host);
    if (!target)
        return false;
    stop();
    setMode(ConnectionMode::Client);
    auto *socket = new QTcpSocket(this);
    adoptOpponent(socket);
    startConnectTimer();
    socket->connectToHost(target->host, target->port);
    listenForWatcher();
    return true;
}

bool Session::watch(const QString &address)
{
    const auto target = parseHostPort(address, ports.watcher);
    if (!target)
        return false;
    // stop() resets the mode to Alone, so the mode in force is saved and restored. Watching does
    // not change who this program is.
    const ConnectionMode mode = m_mode;
    stop();
    setMode(mode);
    setWatcherMode(true);
    auto *socket = new QTcpSocket(this);
    adoptWatcher(socket);
    // Only this handler stops the timer on connect, because adoptWatcher's connected handler
    // leaves it running.
    connect(socket, &QTcpSocket::connected, this, [this] { m_connectTimer.stop(); });
    startConnectTimer();
    socket->connectToHost(target->host, target->port);
    return true;
}

void Session::sayBye(Peer peer)
{
    // A watching program says nothing to the duellist it leaves.
    const bool say = peer == Peer::Opponent ? m_sayByeOnClose : !m_watcherMode;
    QPointer<QTcpSocket> &socket = socketOf(peer);
    if (!say || !isConnected(socket))
        return;
    socket->write(Frame::frameFor(wire::encode(wire::LinkBye{})));
    // flush pushes the bye out now, since the dispose that usually follows aborts the socket, and
    // abort discards unwritten data.
    socket->flush();
}

void Session::close(Peer peer)
{
    QPointer<QTcpSocket> &socket = socketOf(peer);
    sayBye(peer);
    // Read before dispose clears the pointer; no change is emitted for a link that was not up.
    const bool was = isConnected(socket);
    dispose(socket);
    if (!was)
        return;
    if (peer == Peer::Opponent) {
        m_opponentClosedHere = true;
        emit opponentConnectionChanged(false);
    } else {
        m_watcherClosedHere = true;
        emit watcherConnectionChanged(false);
    }
}

void Session::closeOpponent()
{
    close(Peer::Opponent);
}

void Session::closeWatcher()
{
    close(Peer::Watcher);
}

void Session::stop()
{
    // The timer stops first, so errors raised while the sockets close are not handled as a failed
    // attempt.
    m_connectTimer.stop();
    closeOpponent();
    closeWatcher();
    m_opponentServer.close();
    m_watcherServer.close();
    setMode(ConnectionMode::Alone);
}

qint64 Session::bytesQueued(Peer peer) const
{
    const QTcpSocket *socket = peer == Peer::Opponent ? m_opponent : m_watcher;
    return socket ? socket->bytesToWrite() : 0;
}

void Session::write(Peer peer, const QByteArray &frame)
{
    QPointer<QTcpSocket> &socket = socketOf(peer);
    if (!isConnected(socket))
        return;
    socket->write(frame);
    // The limit is checked after the write, so the frame that crosses it triggers the drop. With 4
    // MiB minus 10 bytes queued, a 100-byte frame passes MaxQueued.
    if (socket->bytesToWrite() <= MaxQueued)
        return;
    // The socket goes at once, so nothing more piles up; the news waits until the sender is done,
    // since whoever is told may send in turn and this may be the middle of a message.
    dispose(socket);
    // The queued call runs once control is back in the event loop; with this as its context, it is
    // dropped if the Session is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, peer] {
            emit peerNotReading(peer);
            if (peer == Peer::Opponent) {
                m_opponentClosedHere = true;
                emit opponentConnectionChanged(false);
            } else {
                m_watcherClosedHere = true;
                emit watcherConnectionChanged(false);
            }
        },
        Qt::QueuedConnection);
}

void Session::flushWritten()
{
    // Either pointer may be null; isConnected skips it.
    for (QTcpSocket *socket : {m_opponent.data(), m_watcher.data()})
        if (isConnected(socket) && socket->bytesToWrite() > 0)
            socket->flush();
}

void Session::SendToOpponent(const QString &body)
{
    if (logCopy)
        logCopy(QStringLiteral("Local-") + body);
    const QByteArray frame = Frame::frameFor(body);
    // While on trial the opponent hears nothing of the duel, but the watcher and the log still get
    // every message.
    if (!m_opponentOnTrial)
        write(Peer::Opponent, frame);
    write(Peer::Watcher, frame);
}

void Session::relayToWatcher(const QString &body)
{
    // write ignores this when no watcher is connected.
    write(Peer::Watcher, Frame::frameFor(body));
}

void Session::sendToWatcher(const QString &body)
{
    write(Peer::Watcher, Frame::frameFor(body));
}

void Session::sendPrivate(const QString &body)
{
    // It reaches the opponent even on trial, and it is neither logged nor copied to the watcher.
    write(Peer::Opponent, Frame::frameFor(body));
}

void Session::relayToOpponent(const QString &body)
{
    // It is not logged, and it is suppressed on trial like every duel message.
    if (!m_opponentOnTrial)
        write(Peer::Opponent, Frame::frameFor(body));
}

} // namespace tavlora
