// Connections that drop at awkward moments: during the opening exchange on either side, and while
// a watcher's copy of the table is on its way. The bytes a real peer sends are recorded from a duel
// of two real programs and replayed, cut short, from a raw socket. After each cut the program must
// say so, open its connect and listen windows again, play alone, and duel a new program cleanly.

#include "app/duel_connection.h"
#include "net/frame.h"
#include "support/test_support.h"
#include "table/play_actions.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace tavlora;
using namespace tavlora::test;

namespace {

// The new opponent's cards share no name with the standard pile, so a card it plays can only be
// seen on the other side by arriving there, never by something left over from the cut duel.
const QStringList OtherPile{QStringLiteral("Brassback Beetle"), QStringLiteral("Kilnfire Acolyte"),
                            QStringLiteral("Errant Cartographer"),
                            QStringLiteral("Gloomcarapace Crab"),
                            QStringLiteral("Cinderpaw Hound")};

const QString Disconnected = QStringLiteral("<Game> Disconnected!");
// A watcher that never gave its name leaves with the blank before the word.
const QString NamelessWatcherLeft = QStringLiteral("<Game>  Disconnected!");
const QString WatcherCame = QStringLiteral("<Game> A Watcher has Connected!");

// What real programs send, recorded once.
struct Recording {
    QByteArray fromClient; // the client's whole opening exchange, as the host read it
    QByteArray fromHost;   // the host's, as the client read it
    QByteArray toWatcher;  // a watcher's first bytes: the table with three cards on it
};

const Recording &recording()
{
    static const Recording recorded = [] {
        Recording r;
        Duellist ann(QStringLiteral("Ann"));
        Duellist bob(QStringLiteral("Bob"));
        Duellist cy(QStringLiteral("Cy"));
        connectDuel(ann, bob);
        EXPECT_TRUE(ann.waitForLine(QStringLiteral("<Game> Bob shuffled the deck")));
        EXPECT_TRUE(bob.waitForLine(QStringLiteral("<Game> Ann shuffled the deck")));
        r.fromClient = ann.received;
        r.fromHost = bob.received;

        ann.drawAndPlay(PlayMode::FaceUp);
        ann.drawAndPlay(PlayMode::FaceDown);
        const int last = ann.drawAndPlay(PlayMode::FaceUp);
        EXPECT_TRUE(waitForMirror(bob, last, ann.tableName(last)));
        watch(cy, ann);
        const QByteArray end = Frame::frameFor(ann.ctx.connection.watcherStateTransfer().last());
        EXPECT_TRUE(QTest::qWaitFor([&] { return cy.received.contains(end); }, 5000));
        // As a duellist that cannot be called back sends it: its watcher does not wait for it.
        r.toWatcher = cy.received;
        r.toWatcher.replace(Frame::frameFor(wire::encode(wire::LinkAlive{})), QByteArray());
        return r;
    }();
    return recorded;
}

// Where a cut falls in recorded bytes: before the first one, inside the first frame that holds a
// text, between the two bytes of that frame's end marker, or just after that frame. The cut inside
// the end marker is the sly one: a reader that kept it would end a frame of the next peer with it.
enum class Cut { Start, Inside, InEndMarker, After };
struct CutPoint {
    const char *name;
    const char *text;
    Cut cut;
};

qsizetype cutPosition(const QByteArray &bytes, const CutPoint &point)
{
    if (point.cut == Cut::Start)
        return 0;
    const qsizetype at = bytes.indexOf(point.text);
    if (at < 0)
        return -1;
    if (point.cut == Cut::Inside)
        return at + 2;
    const qsizetype end = bytes.indexOf(Frame::End.toLatin1(), at);
    return end + (point.cut == Cut::After ? Frame::End.size() : 1);
}

// The bytes up to the cut; fails the test when the cut point is not in them.
QByteArray prefix(const QByteArray &bytes, const CutPoint &point)
{
    const qsizetype at = cutPosition(bytes, point);
    EXPECT_GE(at, 0) << point.text;
    EXPECT_LE(at, bytes.size()) << point.text;
    return bytes.left(std::max<qsizetype>(at, 0));
}

// The cuts of the opening exchange; both sides send a "mi" frame and their deck and shuffle lines.
const CutPoint HandshakeCuts[] = {
    {"before anything", "", Cut::Start},
    {"inside mi", "mi~", Cut::Inside},
    {"inside mi's end marker", "mi~", Cut::InEndMarker},
    {"after mi", "mi~", Cut::After},
    {"inside the deck line", "loaded their deck", Cut::Inside},
    {"inside the shuffle line", "shuffled the deck", Cut::Inside},
};

// Writes bytes to the program and drops the connection once it has read them all.
void sendAndAbort(QTcpSocket &raw, const Duellist &side, const QByteArray &bytes)
{
    const qsizetype before = side.received.size();
    raw.write(bytes);
    raw.flush();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return side.received.size() == before + bytes.size(); }, 5000));
    raw.abort();
}

// A raw peer the program calls, as a duellist or to watch: once the connection is up it sends
// bytes and drops.
void answerAndDrop(Duellist &caller, bool watching, const QByteArray &bytes)
{
    QTcpServer raw;
    ASSERT_TRUE(raw.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(caller.ctx.connection.Connect(QStringLiteral("127.0.0.1:%1").arg(raw.serverPort()),
                                              false, watching));
    ASSERT_TRUE(QTest::qWaitFor([&] { return raw.hasPendingConnections(); }, 5000));
    std::unique_ptr<QTcpSocket> peer(raw.nextPendingConnection());
    const Session &session = caller.ctx.session;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return watching ? session.watcherConnected() : session.opponentConnected(); }, 5000));
    sendAndAbort(*peer, caller, bytes);
}

void expectMirrorsBothWays(Duellist &a, Duellist &b)
{
    const int fromA = a.drawAndPlay(PlayMode::FaceUp);
    EXPECT_TRUE(waitForMirror(b, fromA, a.tableName(fromA)));
    const int fromB = b.drawAndPlay(PlayMode::FaceUp);
    EXPECT_TRUE(waitForMirror(a, fromB, b.tableName(fromB)));
}

// After a cut: the windows open as the main window decides, a card can be played alone, and a new
// duel, with this program in the same role, works both ways.
void expectUsableAndDuelsAgain(Duellist &cut, bool asHost)
{
    EXPECT_FALSE(cut.ctx.session.opponentConnected());
    EXPECT_FALSE(cut.ctx.session.WatcherMode());
    EXPECT_TRUE(cut.ctx.commands.isEnabled(QStringLiteral("game")));
    EXPECT_TRUE(cut.ctx.connection.mayOpen(ConnectionWindow::Connect));
    EXPECT_TRUE(cut.ctx.connection.mayOpen(ConnectionWindow::Listen));
    EXPECT_EQ(cut.program.prompt.messages(), QStringList());

    const int alone = cut.drawAndPlay(PlayMode::FaceUp);
    EXPECT_TRUE(cut.ctx.table.slot(alone).visible);
    EXPECT_EQ(cut.ctx.table.slot(alone).nameCaption, cut.tableName(alone));

    Duellist dee(QStringLiteral("Dee"), OtherPile);
    if (asHost)
        connectDuel(cut, dee);
    else
        connectDuel(dee, cut);
    if (testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(cut.ctx.duel.OpponentName(), u"Dee");
    // Every line of the new opponent's opening arrives, the first included.
    EXPECT_TRUE(
        cut.waitForLine(QStringLiteral("<Game> Dee loaded their deck (5 in Deck, 0 in fusion)")));
    EXPECT_TRUE(cut.waitForLine(QStringLiteral("<Game> Dee shuffled the deck")));
    expectMirrorsBothWays(cut, dee);
}

} // namespace

TEST(ConnectionFaults, AHostWhoseClientDropsDuringTheHandshakeDuelsAgain)
{
    for (const CutPoint &point : HandshakeCuts) {
        if (testing::Test::HasFatalFailure())
            return; // the case before stopped short; the trace names it
        SCOPED_TRACE(point.name);
        const QByteArray sent = prefix(recording().fromClient, point);
        Duellist ann(QStringLiteral("Ann"));
        ASSERT_TRUE(ann.ctx.connection.Listen(false));
        {
            QTcpSocket raw;
            raw.connectToHost(QHostAddress::LocalHost, ann.ctx.session.opponentServerPort());
            ASSERT_TRUE(QTest::qWaitFor([&] { return ann.ctx.session.opponentConnected(); }, 5000));
            sendAndAbort(raw, ann, sent);
        }
        ASSERT_TRUE(ann.waitForLine(Disconnected));
        expectUsableAndDuelsAgain(ann, true);
    }
}

TEST(ConnectionFaults, AClientWhoseHostDropsDuringTheHandshakeDuelsAgain)
{
    for (const CutPoint &point : HandshakeCuts) {
        if (testing::Test::HasFatalFailure())
            return; // the case before stopped short; the trace names it
        SCOPED_TRACE(point.name);
        const QByteArray sent = prefix(recording().fromHost, point);
        Duellist bob(QStringLiteral("Bob"));
        answerAndDrop(bob, false, sent);
        if (testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(bob.waitForLine(Disconnected));
        EXPECT_FALSE(bob.ctx.session.connectPending());
        expectUsableAndDuelsAgain(bob, false);
    }
}

TEST(ConnectionFaults, AWatcherDroppingDuringItsTableLeavesTheDuelAndTheWatcherPortWorking)
{
    struct Case {
        const char *name;
        bool readSome;       // false: gone before reading a byte
        QByteArray halfSaid; // what it sends before going
    };
    const Case cases[] = {
        {"before reading", false, {}},
        {"while reading, a chat line but for its last byte", true,
         Frame::frameFor(QStringLiteral("ch~<Raw> hello")).chopped(1)},
    };
    for (const Case &c : cases) {
        if (testing::Test::HasFatalFailure())
            return; // the case before stopped short; the trace names it
        SCOPED_TRACE(c.name);
        Duellist ann(QStringLiteral("Ann"));
        Duellist bob(QStringLiteral("Bob"));
        connectDuel(ann, bob);
        if (testing::Test::HasFatalFailure())
            return;
        const int up = ann.drawAndPlay(PlayMode::FaceUp);
        const int down = ann.drawAndPlay(PlayMode::FaceDown);
        ASSERT_TRUE(waitForMirror(bob, up, ann.tableName(up)));
        {
            QTcpSocket raw;
            raw.connectToHost(QHostAddress::LocalHost, ann.ctx.session.watcherServerPort());
            ASSERT_TRUE(ann.waitForLine(WatcherCame));
            if (c.readSome) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return raw.bytesAvailable() > 8; }, 5000));
                raw.read(raw.bytesAvailable() / 2);
            }
            sendAndAbort(raw, ann, c.halfSaid);
        }
        ASSERT_TRUE(ann.waitForLine(NamelessWatcherLeft));
        EXPECT_TRUE(ann.ctx.session.opponentConnected());
        EXPECT_TRUE(bob.ctx.session.opponentConnected());
        expectMirrorsBothWays(ann, bob);

        // A new watcher gets the table and follows the duel; nothing of the one before sticks
        // to what it says, its name included.
        Duellist eve(QStringLiteral("Eve"));
        watch(eve, ann);
        if (testing::Test::HasFatalFailure())
            return;
        EXPECT_TRUE(ann.waitForLine(QStringLiteral("<Game>  Eve is now watching this duel")));
        EXPECT_FALSE(ann.logged(QStringLiteral("<Raw>  hello")));
        EXPECT_TRUE(waitForMirror(eve, up, ann.tableName(up)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return eve.ctx.table.slot(down).visible; }, 5000));
        const int later = bob.drawAndPlay(PlayMode::FaceUp);
        EXPECT_TRUE(waitForMirror(eve, later, bob.tableName(later)));
        eve.ctx.log.AddToLog(QStringLiteral("hi"), QStringLiteral("Eve"), true);
        EXPECT_TRUE(bob.waitForLine(QStringLiteral("<Eve> hi")));
        eve.ctx.session.stop();
        EXPECT_TRUE(ann.waitForLine(QStringLiteral("<Game> Eve Disconnected!")));
    }
}

TEST(ConnectionFaults, AWatcherWhoseDuellistDropsMidTableDuelsAgain)
{
    const CutPoint cuts[] = {
        {"before anything", "", Cut::Start},
        {"inside the face-down card", "back:extras", Cut::Inside},
        {"inside the face-down card's end marker", "back:extras", Cut::InEndMarker},
        {"after the face-down card", "back:extras", Cut::After},
        {"inside a zone frame", "m2~", Cut::Inside},
    };
    for (const CutPoint &point : cuts) {
        if (testing::Test::HasFatalFailure())
            return; // the case before stopped short; the trace names it
        SCOPED_TRACE(point.name);
        const QByteArray sent = prefix(recording().toWatcher, point);
        Duellist cy(QStringLiteral("Cy"));
        answerAndDrop(cy, true, sent);
        if (testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(cy.waitForLine(NamelessWatcherLeft));
        for (const QString &menu : DuelConnection::WatchLockedMenus)
            EXPECT_TRUE(cy.ctx.commands.isEnabled(menu)) << menu.toStdString();
        expectUsableAndDuelsAgain(cy, true);
    }
}
