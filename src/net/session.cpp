#include "session.h"

#include "net/frame.h"

#include <QNetworkInterface>

namespace tavlora {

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

namespace {
bool isConnected(const QTcpSocket *socket)
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

// A move is a handful of small frames that must arrive at once; what a peer may leave unread is
// bounded.
void tune(QTcpSocket *socket)
{
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setReadBufferSize(Session::ReadBufferSize);
}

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
        --m_ticksLeft;
        emit connectTick(m_ticksLeft);
        if (m_ticksLeft > 0)
            return;
        m_connectTimer.stop();
        setMode(ConnectionMode::Alone);
        closeOpponent();
        emit connectTimedOut();
    });
    connect(&m_opponentServer, &QTcpServer::newConnection, this, &Session::acceptOpponent);
    connect(&m_watcherServer, &QTcpServer::newConnection, this, &Session::acceptWatcher);
}

Session::~Session()
{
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
    dispose(m_opponent);
    m_opponent = socket;
    socket->setParent(this);
    tune(socket);
    connect(socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer.stop();
        emit opponentConnectionChanged(true);
    });
    connect(socket, &QTcpSocket::disconnected, this,
            [this] { emit opponentConnectionChanged(false); });
    connect(socket, &QTcpSocket::readyRead, this,
            [this, socket] { emit received(Peer::Opponent, socket->readAll()); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        if (socket->error() != QAbstractSocket::RemoteHostClosedError)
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
    connect(socket, &QTcpSocket::disconnected, this,
            [this] { emit watcherConnectionChanged(false); });
    connect(socket, &QTcpSocket::readyRead, this,
            [this, socket] { emit received(Peer::Watcher, socket->readAll()); });
}

namespace {
// Takes the callers waiting on a server: the first while none is connected, the others turned
// away, since a duel has one opponent and one watcher at a time.
template <typename Adopt> void acceptOne(QTcpServer &server, bool connected, Adopt adopt)
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        if (connected) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        adopt(socket);
        connected = true;
    }
}
} // namespace

void Session::acceptOpponent()
{
    acceptOne(m_opponentServer, opponentConnected(), [this](QTcpSocket *socket) {
        adoptOpponent(socket);
        emit opponentConnectionChanged(true);
    });
}

void Session::acceptWatcher()
{
    acceptOne(m_watcherServer, watcherConnected(), [this](QTcpSocket *socket) {
        adoptWatcher(socket);
        emit watcherConnectionChanged(true);
    });
}

bool Session::listenForWatcher()
{
    m_watcherServer.close();
    return m_watcherServer.listen(QHostAddress::Any, ports.watcher);
}

bool Session::listen()
{
    stop();
    setMode(ConnectionMode::Host);
    if (!m_opponentServer.listen(QHostAddress::Any, ports.host)) {
        emit networkError(m_opponentServer.errorString());
        return false;
    }
    listenForWatcher(); // a watcher is optional: a port in use only means none can come
    return true;
}

void Session::connectTo(const QString &address)
{
    stop();
    setMode(ConnectionMode::Client);
    auto *socket = new QTcpSocket(this);
    adoptOpponent(socket);
    if (ports.client != 0)
        socket->bind(QHostAddress::Any, ports.client, QAbstractSocket::ShareAddress);
    m_ticksLeft = ConnectTicks;
    m_connectTimer.start();
    socket->connectToHost(address, ports.host);
    listenForWatcher();
}

void Session::watch(const QString &address)
{
    stop();
    setWatcherMode(true);
    auto *socket = new QTcpSocket(this);
    adoptWatcher(socket);
    socket->connectToHost(address, ports.watcher);
}

void Session::closeOpponent()
{
    const bool was = opponentConnected();
    dispose(m_opponent);
    if (was)
        emit opponentConnectionChanged(false);
}

void Session::stop()
{
    m_connectTimer.stop();
    closeOpponent();
    const bool watcherWas = watcherConnected();
    dispose(m_watcher);
    if (watcherWas)
        emit watcherConnectionChanged(false);
    m_opponentServer.close();
    m_watcherServer.close();
    setMode(ConnectionMode::Alone);
}

void Session::write(QTcpSocket *socket, const QByteArray &frame)
{
    if (isConnected(socket))
        socket->write(frame);
}

void Session::SendToOpponent(const QString &body)
{
    if (logCopy)
        logCopy(QStringLiteral("Local-") + body);
    const QByteArray frame = Frame::frameFor(body);
    write(m_opponent, frame);
    write(m_watcher, frame);
}

void Session::relayToWatcher(const QString &body)
{
    write(m_watcher, Frame::frameFor(body));
}

void Session::sendToWatcher(const QString &body)
{
    write(m_watcher, Frame::frameFor(body));
}

} // namespace tavlora
