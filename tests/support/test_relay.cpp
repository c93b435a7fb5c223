#include "support/test_relay.h"

namespace tavlora::test {

TestRelay::TestRelay(quint16 targetPort, QObject *parent)
    : QObject(parent)
    , m_target(targetPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestRelay::accept);
    m_server.listen(QHostAddress::LocalHost, 0);
    m_port = m_server.serverPort();
}

void TestRelay::setOpen(bool open)
{
    if (!open)
        m_server.close();
    else if (!m_server.isListening())
        m_server.listen(QHostAddress::LocalHost, m_port);
}

void TestRelay::accept()
{
    while (QTcpSocket *near = m_server.nextPendingConnection()) {
        near->setParent(this);
        auto *far = new QTcpSocket(this);
        ++m_made;
        m_pairs.append(Pair{near, far});
        auto pass = [this](QTcpSocket *from, QPointer<QTcpSocket> to) {
            if (!to || to->state() != QAbstractSocket::ConnectedState)
                return; // kept in `from` until the far side is there
            const QByteArray bytes = from->readAll();
            if (!m_stalled)
                to->write(bytes);
        };
        // What the caller sends before the far side answers waits in its socket.
        connect(far, &QTcpSocket::connected, near, [near, far, pass] { pass(near, far); });
        connect(near, &QTcpSocket::readyRead, far, [near, far, pass] { pass(near, far); });
        connect(far, &QTcpSocket::readyRead, near, [near, far, pass] { pass(far, near); });
        // A side that closes closes the other, as the network between them would not.
        connect(near, &QTcpSocket::disconnected, far, [far] { far->disconnectFromHost(); });
        connect(far, &QTcpSocket::disconnected, near, [near] { near->disconnectFromHost(); });
        far->connectToHost(QHostAddress::LocalHost, m_target);
    }
}

void TestRelay::cut()
{
    for (const Pair &pair : std::as_const(m_pairs))
        for (QTcpSocket *socket : {pair.near.data(), pair.far.data()})
            if (socket) {
                socket->disconnect(this);
                socket->abort();
                socket->deleteLater();
            }
    m_pairs.clear();
}

} // namespace tavlora::test
