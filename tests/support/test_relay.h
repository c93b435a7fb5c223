#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace tavlora::test {

// A TCP relay between a client and a server, to break the network between two programs the way
// a real one breaks: `cut` closes both sides at once (a router restart), `stall` keeps both
// connections open but passes nothing on (a dead Wi-Fi). New connections are relayed afresh.
class TestRelay : public QObject {
    Q_OBJECT
public:
    explicit TestRelay(quint16 targetPort, QObject *parent = nullptr);
    quint16 port() const { return m_port; }
    // Closes every relayed connection, both sides.
    void cut();
    // Stops (true) or restarts (false) passing bytes on; what arrives meanwhile is dropped.
    void stall(bool on) { m_stalled = on; }
    // Whether new callers are relayed (true) or refused.
    void setOpen(bool open);
    int connectionsMade() const { return m_made; }

private:
    struct Pair {
        QPointer<QTcpSocket> near;
        QPointer<QTcpSocket> far;
    };
    void accept();

    quint16 m_target;
    quint16 m_port = 0;
    QTcpServer m_server;
    QList<Pair> m_pairs;
    bool m_stalled = false;
    int m_made = 0;
};

} // namespace tavlora::test
