/*
 * Tests OpponentLink's framing and sending. frameFor is expected to wrap a body between FE FF plus
 * 'x' and FF FE, with any marker pairs inside the body stripped. SendToOpponent is expected to
 * write each frame to both the opponent socket and the watcher socket, in order, and to hand every
 * body to logCopy with a "Local-" prefix even when no socket is set. LoopbackPair gives each link
 * socket a real loopback peer, so the test can read back the exact bytes written.
 */
#include "net/opponent_link.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace tavlora;

TEST(OpponentLink, FramesTheBodyAndDropsMarkersInsideIt)
{
    EXPECT_EQ(OpponentLink::frameFor(QStringLiteral("nl~7500")),
              QByteArray("\xfe\xffxnl~7500\xff\xfe"));
    // The body holds a start marker, an end marker, a lone 0xFE and the euro sign. In the expected
    // frame the two markers are gone, the lone FE byte stays, and the euro sign becomes the single
    // byte 0x80.
    const QString body = QStringLiteral("ch~a") + Frame::Start + QStringLiteral("b") + Frame::End +
                         QChar(0xFE) + QStringLiteral("c\u20ac");
    EXPECT_EQ(OpponentLink::frameFor(body), QByteArray("\xfe\xffxch~ab\xfe"
                                                       "c\x80\xff\xfe"));
}

namespace {

// A server socket on loopback with the client end connected to it.
struct LoopbackPair {
    QTcpServer server;
    QTcpSocket client;
    // The server-side end that the test reads from; it stays null if no connection arrived within
    // 5 s, which the tests assert before use.
    QTcpSocket *accepted = nullptr;
    LoopbackPair()
    {
        server.listen(QHostAddress::LocalHost);
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        client.waitForConnected(5000);
        server.waitForNewConnection(5000);
        accepted = server.nextPendingConnection();
    }
    QByteArray receive(qsizetype bytes)
    {
        client.flush(); // the socket writes when the event loop runs; there is none here
        QByteArray data = accepted->readAll();
        // Keeps reading until the expected byte count has arrived or a 5 s wait brings nothing
        // more; a short result then fails the comparison instead of hanging.
        while (data.size() < bytes && accepted->waitForReadyRead(5000))
            data += accepted->readAll();
        return data;
    }
};

} // namespace

TEST(OpponentLink, SendsToEachConnectedSocketAndCopiesToTheLog)
{
    OpponentLink link;
    QStringList copies;
    link.logCopy = [&copies](const QString &line) { copies.append(line); };
    link.SendToOpponent(QStringLiteral("cp~2")); // nothing connected: only the copy
    EXPECT_FALSE(link.opponentConnected());

    LoopbackPair opponent;
    LoopbackPair watcher;
    ASSERT_NE(opponent.accepted, nullptr);
    ASSERT_NE(watcher.accepted, nullptr);
    link.setOpponentSocket(&opponent.client);
    link.setWatcherSocket(&watcher.client);
    EXPECT_TRUE(link.opponentConnected());
    link.SendToOpponent(QStringLiteral("cp~3"));
    link.SendToOpponent(QStringLiteral("nl~-500"));
    // Both frames are concatenated in send order; each watcher receives exactly what the opponent
    // does.
    const QByteArray frames = QByteArray("\xfe\xffxcp~3\xff\xfe\xfe\xffxnl~-500\xff\xfe");
    EXPECT_EQ(opponent.receive(frames.size()), frames);
    EXPECT_EQ(watcher.receive(frames.size()), frames);
    // The copy of cp~2, sent before any socket was set, is still first in the list.
    EXPECT_EQ(copies, QStringList({QStringLiteral("Local-cp~2"), QStringLiteral("Local-cp~3"),
                                   QStringLiteral("Local-nl~-500")}));

    opponent.client.close();
    link.SendToOpponent(QStringLiteral("cp~4")); // a closed socket is skipped
    // Closing the client end alone is enough for opponentConnected to turn false.
    EXPECT_FALSE(link.opponentConnected());
}
