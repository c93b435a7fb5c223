/*
 * Tests Frame::frameFor, Dispatcher and Session. The frameFor cases check that marker removal
 * repeats until no marker pair is left, so every frame has exactly one start and one end marker.
 * Dispatcher passes each parsed body to the handler set for its message type, and ProcessMessage
 * returns false when no handler covers the code. The Session tests run a host, a client and a raw
 * watcher socket over loopback. Ports set to 0 let the system choose, and the chosen port is read
 * back from the host.
 */
#include "net/dispatcher.h"
#include "net/frame.h"
#include "net/session.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tavlora;

TEST(Frame, FramesTheBodyAndRemovesMarkersUntilNoneIsLeft)
{
    const QChar fe(0xFE);
    const QChar ff(0xFF);
    struct Case {
        QString body;
        QByteArray frame;
    };
    const Case cases[] = {
        {QStringLiteral("nl~7500"), QByteArray("\xfe\xffxnl~7500\xff\xfe")},
        // Markers inside go; single marker characters and other text stay, in Windows-1252.
        {QStringLiteral("ch~a") + Frame::Start + u'b' + Frame::End + fe + QStringLiteral("c\u20ac"),
         QByteArray("\xfe\xffxch~ab\xfe"
                    "c\x80\xff\xfe")},
        // Removing the inner end marker of FF FF FE FE joins the outer bytes into another one.
        {QStringLiteral("ch~") + ff + ff + fe + fe, QByteArray("\xfe\xffxch~\xff\xfe")},
        {QStringLiteral("ch~") + fe + fe + ff + ff + u'!', QByteArray("\xfe\xffxch~!\xff\xfe")},
        {QString(), QByteArray("\xfe\xffx\xff\xfe")},
    };
    for (const Case &c : cases) {
        const QByteArray frame = Frame::frameFor(c.body);
        EXPECT_EQ(frame, c.frame) << c.body.toStdString();
        // Whatever the body, the frame holds exactly one start and one end marker.
        EXPECT_EQ(frame.count("\xfe\xff"), 1);
        EXPECT_EQ(frame.count("\xff\xfe"), 1);
    }
}

TEST(Dispatcher, HandsEachMessageThatPassesItsChecksToTheHandlerOfItsType)
{
    Dispatcher dispatcher;
    QStringList seen;
    dispatcher.setHandler<wire::LifePoints>([&](const wire::LifePoints &m) {
        seen.append(QStringLiteral("nl:") + QString::number(m.value));
    });
    dispatcher.setHandler<wire::Chat>([&](const wire::Chat &m) {
        seen.append(QStringLiteral("ch:") + m.speaker + u'|' + m.afterSpeaker);
    });
    EXPECT_TRUE(dispatcher.ProcessMessage(QStringLiteral("nl~7500")));
    // The code is matched without regard to case, and negative values are accepted.
    EXPECT_TRUE(dispatcher.ProcessMessage(QStringLiteral("NL~-1")));
    EXPECT_TRUE(dispatcher.ProcessMessage(QStringLiteral("ch~<Ann> a~b")));
    // A known code whose fields fail: its handler does not run.
    EXPECT_TRUE(dispatcher.ProcessMessage(QStringLiteral("nL~")));
    // zz~1 and cp~1 are valid messages, but no handler is set for their types, so they return
    // false like unknown codes.
    for (const char *ignored : {"nl", "", "~nl", "zz~1", "n~1", "nlx~1", "cp~1"})
        EXPECT_FALSE(dispatcher.ProcessMessage(QString::fromLatin1(ignored))) << ignored;
    EXPECT_EQ(seen, QStringList({"nl:7500", "nl:-1", "ch:Ann| a~b"}));
}

namespace {

bool waitFor(const std::function<bool()> &condition)
{
    // Waits up to 5 s while running the event loop.
    return QTest::qWaitFor(condition, 5000);
}

// Collects what a socket receives.
struct Received {
    QByteArray bytes;
    explicit Received(QTcpSocket &socket)
    {
        // The socket is the connection's context, so the handler stops firing once the socket is
        // destroyed.
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                         [this, &socket] { bytes += socket.readAll(); });
    }
};

} // namespace

TEST(Session, HostClientAndWatcherExchangeFramesOverLoopback)
{
    Session host;
    host.ports = SessionPorts{0, 0};
    QStringList hostCopies;
    host.logCopy = [&](const QString &line) { hostCopies.append(line); };
    QSignalSpy hostMode(&host, &Session::modeChanged);
    ASSERT_TRUE(host.listen());
    EXPECT_EQ(host.mode(), ConnectionMode::Host);
    EXPECT_FALSE(host.opponentConnected());
    host.SendToOpponent(QStringLiteral("cp~2")); // nobody there: only the log copy

    const quint16 duelPort = host.opponentServerPort();
    Session client;
    client.ports = SessionPorts{duelPort, 0};
    QSignalSpy clientUp(&client, &Session::opponentConnectionChanged);
    client.connectTo(QStringLiteral("127.0.0.1"));
    // The mode becomes Client as soon as connectTo is called, before any connection exists.
    EXPECT_EQ(client.mode(), ConnectionMode::Client);
    EXPECT_TRUE(client.connectPending());
    ASSERT_TRUE(waitFor([&] { return client.opponentConnected() && host.opponentConnected(); }));
    EXPECT_FALSE(client.connectPending()); // the connect timer stops once connected
    EXPECT_EQ(clientUp.count(), 1);

    // A watcher of the host.
    QTcpSocket watcher;
    Received atWatcher(watcher);
    watcher.connectToHost(QHostAddress::LocalHost, host.watcherServerPort());
    ASSERT_TRUE(waitFor([&] { return host.watcherConnected(); }));

    QByteArray atClient;
    QObject::connect(&client, &Session::received, &client, [&](Peer from, const QByteArray &bytes) {
        if (from == Peer::Opponent)
            atClient += bytes;
    });
    host.SendToOpponent(QStringLiteral("cp~3"));
    // The watcher also received cp~3 from SendToOpponent, so it gets all three frames in send
    // order.
    host.relayToWatcher(QStringLiteral("nl~100"));
    host.sendToWatcher(QStringLiteral("lc~5~x:y"));
    const QByteArray toClient("\xfe\xffxcp~3\xff\xfe");
    const QByteArray toWatcher("\xfe\xffxcp~3\xff\xfe\xfe\xffxnl~100\xff\xfe"
                               "\xfe\xffxlc~5~x:y\xff\xfe");
    ASSERT_TRUE(waitFor([&] {
        return atClient.size() >= toClient.size() && atWatcher.bytes.size() >= toWatcher.size();
    }));
    EXPECT_EQ(atClient, toClient);
    EXPECT_EQ(atWatcher.bytes, toWatcher);
    // Only SendToOpponent bodies are copied to the log; the two watcher sends are not.
    EXPECT_EQ(hostCopies, QStringList({"Local-cp~2", "Local-cp~3"}));

    // One opponent per duel: the duel's port no longer takes callers.
    EXPECT_FALSE(host.isListening());
    QTcpSocket intruder;
    intruder.connectToHost(QHostAddress::LocalHost, duelPort);
    // The intruder is dropped while the existing opponent connection stays up.
    ASSERT_TRUE(waitFor([&] { return intruder.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(host.opponentConnected());

    // The client leaves: the host sees it, keeps its mode, and sending skips the closed socket.
    QSignalSpy hostDown(&host, &Session::opponentConnectionChanged);
    client.stop();
    // stop returns the client to Alone immediately, without waiting on the network.
    EXPECT_EQ(client.mode(), ConnectionMode::Alone);
    ASSERT_TRUE(waitFor([&] { return !host.opponentConnected(); }));
    EXPECT_GE(hostDown.count(), 1);
    EXPECT_EQ(host.mode(), ConnectionMode::Host);
    host.SendToOpponent(QStringLiteral("cp~4"));
    // Only the listen call changed the host's mode; losing the opponent did not.
    EXPECT_EQ(hostMode.count(), 1);
}

TEST(Session, AConnectionThatNeverComesTimesOutToAlone)
{
    const test::SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    Session client;
    client.ports = SessionPorts{silent.port(), 0};
    // With 20 ms ticks, the full ConnectTicks countdown ends quickly.
    client.setConnectTickInterval(20);
    QSignalSpy timedOut(&client, &Session::connectTimedOut);
    QSignalSpy ticks(&client, &Session::connectTick);
    client.connectTo(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(waitFor([&] { return timedOut.count() == 1; }));
    // Exactly ConnectTicks ticks are emitted before the timeout signal.
    EXPECT_EQ(ticks.count(), Session::ConnectTicks);
    EXPECT_EQ(client.mode(), ConnectionMode::Alone);
    EXPECT_FALSE(client.connectPending());
    EXPECT_FALSE(client.opponentConnected());
}

TEST(Session, AnAttemptTheSystemTurnsDownEndsAtOnceAndSaysWhy)
{
    // A port with no listener, given as host:port, so the system refuses the connection.
    const QString refusedAt = QStringLiteral("127.0.0.1:") + QString::number(test::freePort());
    const struct {
        bool watch;
        QString address;
        ConnectFailure why;
    } cases[] = {
        {false, refusedAt, ConnectFailure::Refused},
        {true, refusedAt, ConnectFailure::Refused},
        {false, QStringLiteral("no-such-host.invalid"), ConnectFailure::NoSuchHost},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.toStdString() + (c.watch ? " (watching)" : ""));
        Session session;
        session.ports = SessionPorts{0, 0};
        QSignalSpy failed(&session, &Session::connectFailed);
        QSignalSpy timedOut(&session, &Session::connectTimedOut);
        // Both connectTo and watch must accept the address at first and report the failure later
        // through connectFailed.
        ASSERT_TRUE(c.watch ? session.watch(c.address) : session.connectTo(c.address));
        ASSERT_TRUE(failed.wait(5000));
        EXPECT_EQ(failed.first().first().value<ConnectFailure>(), c.why);
        EXPECT_EQ(session.mode(), ConnectionMode::Alone);
        EXPECT_FALSE(session.connectPending());
        // A failure reported by the system ends the attempt without waiting for the connect timer.
        EXPECT_EQ(timedOut.count(), 0);
    }
}
