#include "app/duel_connection.h"
#include "base/command_names.h"
#include "net/frame.h"
#include "support/test_relay.h"
#include "support/test_support.h"
#include "table/move_actions.h"
#include "table/play_actions.h"

#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavlora;
using namespace tavlora::test;

namespace {

const QString Game = QStringLiteral("<Game> ");

// Ann hosts, Bob calls her through a relay that the test breaks.
struct RelayedDuel {
    Duellist ann{QStringLiteral("Ann")};
    Duellist bob{QStringLiteral("Bob")};
    std::unique_ptr<TestRelay> relay;

    RelayedDuel() { connectRelayedDuel(ann, bob, relay); }
    bool bothWaiting() const
    {
        return ann.waitForLine(Game + LinkText::waiting(QStringLiteral("Bob"))) &&
               bob.waitForLine(Game + LinkText::waiting(QStringLiteral("Ann")));
    }
    bool bothBack() const
    {
        return ann.waitForLine(Game + LinkText::back(QStringLiteral("Bob"))) &&
               bob.waitForLine(Game + LinkText::back(QStringLiteral("Ann")));
    }
    // A move each way reaches the other screen.
    void playOnEachSide() const
    {
        const int annCard = const_cast<Duellist &>(ann).drawAndPlay(PlayMode::FaceUp);
        EXPECT_TRUE(waitForMirror(bob, annCard, ann.tableName(annCard)));
        const int bobCard = const_cast<Duellist &>(bob).drawAndPlay(PlayMode::FaceUp);
        EXPECT_TRUE(waitForMirror(ann, bobCard, bob.tableName(bobCard)));
    }
};

bool waitingMenus(const Duellist &side)
{
    return !side.ctx.commands.isEnabled(cmd::GamePlay) &&
           side.ctx.commands.isEnabled(cmd::GiveUpWaiting);
}

} // namespace

TEST(DuelLink, ADroppedDuelWaitsAndResumesWithTheSameOpponent)
{
    enum class Break { Cut, Silence };
    for (const Break how : {Break::Cut, Break::Silence}) {
        SCOPED_TRACE(how == Break::Cut ? "cut" : "silence");
        RelayedDuel duel;
        duel.playOnEachSide();
        if (how == Break::Cut) {
            duel.relay->cut();
        } else {
            duel.relay->stall(true);
            // Longer than the keep-alive's silence: both sides notice.
            QTest::qWait(quickLinkTimes().silenceMs);
            duel.relay->stall(false);
        }
        ASSERT_TRUE(duel.bothWaiting());
        EXPECT_TRUE(waitingMenus(duel.ann));
        EXPECT_TRUE(waitingMenus(duel.bob));
        ASSERT_TRUE(duel.bothBack()) << duel.ann.logLines().join(u'\n').toStdString() << "\n--\n"
                                     << duel.bob.logLines().join(u'\n').toStdString();
        for (const Duellist *side : {&duel.ann, &duel.bob}) {
            EXPECT_TRUE(side->ctx.commands.isEnabled(cmd::GamePlay));
            EXPECT_FALSE(side->ctx.commands.isEnabled(cmd::GiveUpWaiting));
            // A resume is no new duel: no second greeting, nothing dropped on the table.
            EXPECT_EQ(side->logLines().count(Game + ConnectionText::Connected), 1);
            EXPECT_EQ(side->logLines().filter(QStringLiteral("Your Opponent is")).size(), 1);
            EXPECT_FALSE(side->logged(Game + ConnectionText::Disconnected));
        }
        duel.playOnEachSide();
    }
}

TEST(DuelLink, NoStrangerTakesTheSeatAndGivingUpEndsTheDuel)
{
    RelayedDuel duel;
    duel.relay->setOpen(false); // Bob cannot come back for now
    duel.relay->cut();
    ASSERT_TRUE(duel.bothWaiting()) << duel.ann.logLines().join(u'\n').toStdString() << "\n--\n"
                                    << duel.bob.logLines().join(u'\n').toStdString();

    // Callers at Ann's duel port: one with a wrong secret, one greeting like a new opponent,
    // one saying nothing. Each is closed and told nothing.
    const quint16 port = duel.ann.ctx.session.opponentServerPort();
    for (const QString &first :
         {QStringLiteral("zr~00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"),
          QStringLiteral("mi~Eve:5:resume"), QString()}) {
        SCOPED_TRACE(first.toStdString());
        QTcpSocket stranger;
        stranger.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(stranger.waitForConnected(3000));
        if (!first.isEmpty())
            stranger.write(Frame::frameFor(first));
        // What Ann says meanwhile is not for a caller on trial.
        QTest::qWait(50);
        duel.ann.ctx.log.AddToLog(QStringLiteral("anyone there?"), QStringLiteral("Ann"), true);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return stranger.state() == QAbstractSocket::UnconnectedState; }, 5000));
        EXPECT_EQ(stranger.readAll(), QByteArray());
    }
    EXPECT_TRUE(waitingMenus(duel.ann));
    EXPECT_EQ(duel.ann.ctx.duel.OpponentName(), QStringLiteral("Bob"));

    // A caller that says nothing does not keep the port from Bob, however long Ann would hear
    // it out: Bob takes its place as he calls.
    DuelLink::Times patient = quickLinkTimes();
    patient.proofMs = 60000;
    duel.ann.ctx.connection.link().setTimes(patient);
    QTcpSocket squatter;
    squatter.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(squatter.waitForConnected(3000));
    QTest::qWait(100);
    duel.relay->setOpen(true);
    ASSERT_TRUE(duel.bothBack());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return squatter.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(squatter.readAll(), QByteArray());
    duel.playOnEachSide();
}

// Whoever gives up, the other side learns it once the two reach each other again, and the duel
// ends there as well.
TEST(DuelLink, GivingUpEndsTheDuelOnBothSides)
{
    for (const bool hostGivesUp : {true, false}) {
        SCOPED_TRACE(hostGivesUp ? "the host gives up" : "the client gives up");
        RelayedDuel duel;
        duel.relay->setOpen(false);
        duel.relay->cut();
        ASSERT_TRUE(duel.bothWaiting());
        Duellist &quitter = hostGivesUp ? duel.ann : duel.bob;
        Duellist &other = hostGivesUp ? duel.bob : duel.ann;
        // The network is still down as one of them gives up.
        quitter.ctx.connection.giveUpWaiting();
        EXPECT_TRUE(quitter.logged(Game + ConnectionText::Disconnected));
        EXPECT_FALSE(quitter.ctx.commands.isEnabled(cmd::GiveUpWaiting));
        QTest::qWait(quickLinkTimes().retryMs * 2);
        duel.relay->setOpen(true);
        EXPECT_TRUE(other.waitForLine(Game + ConnectionText::Disconnected))
            << other.logLines().join(u'\n').toStdString();
        EXPECT_FALSE(other.ctx.commands.isEnabled(cmd::GiveUpWaiting));
        // The host's port is closed once the duel is over on both sides.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !duel.ann.ctx.session.isListening(); }, 5000));
        for (const Duellist *side : {&duel.ann, &duel.bob}) {
            EXPECT_EQ(side->logLines().count(Game + ConnectionText::Disconnected), 1);
            EXPECT_FALSE(
                side->logged(Game + LinkText::back(side == &duel.ann ? QStringLiteral("Bob")
                                                                     : QStringLiteral("Ann"))));
        }
    }
}

TEST(DuelLink, ADeliberateCloseIsNoDrop)
{
    RelayedDuel duel;
    duel.bob.ctx.session.stop(); // Bob leaves on purpose: he says so first
    EXPECT_TRUE(duel.ann.waitForLine(Game + ConnectionText::Disconnected));
    EXPECT_TRUE(duel.bob.logged(Game + ConnectionText::Disconnected));
    for (const Duellist *side : {&duel.ann, &duel.bob})
        EXPECT_FALSE(
            side->logged(Game + LinkText::waiting(side == &duel.ann ? QStringLiteral("Bob")
                                                                    : QStringLiteral("Ann"))));
}

// A watcher whose connection to its duellist drops calls again and learns the table afresh; one
// that was sent away does not.
TEST(DuelLink, ADroppedWatcherComesBackUnlessSentAway)
{
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    Duellist cy(QStringLiteral("Cy"));
    cy.ctx.connection.link().setTimes(quickLinkTimes());
    connectDuel(ann, bob);
    const int before = ann.drawAndPlay(PlayMode::FaceUp);
    TestRelay relay(ann.ctx.session.watcherServerPort());
    const QString address = QStringLiteral("127.0.0.1:") + QString::number(relay.port());
    ASSERT_TRUE(cy.ctx.connection.Connect(address, false, true));
    ASSERT_TRUE(waitForMirror(cy, before, ann.tableName(before)));

    relay.setOpen(false);
    relay.cut();
    ASSERT_TRUE(cy.waitForLine(Game + LinkText::waiting(address)));
    EXPECT_TRUE(cy.ctx.commands.isEnabled(cmd::GiveUpWaiting));
    // What happens meanwhile reaches the watcher once it is back, and what went does not stay.
    const int during = ann.drawAndPlay(PlayMode::FaceUp);
    ann.ctx.duel.setActiveCard(qint16(before));
    putTableCardInGraveyard(ann.ctx.tablePlay);
    relay.setOpen(true);
    ASSERT_TRUE(cy.waitForLine(Game + LinkText::back(address)));
    EXPECT_TRUE(waitForMirror(cy, during, ann.tableName(during)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cy.ctx.table.slot(before).visible; }, 5000));
    EXPECT_FALSE(cy.ctx.commands.isEnabled(cmd::GiveUpWaiting));
    EXPECT_FALSE(cy.logged(Game + QStringLiteral(" ") + ConnectionText::Disconnected));

    // Sent away, the watcher is told so and stays away.
    ann.ctx.connection.sendWatcherAway();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cy.ctx.session.watcherConnected(); }, 5000));
    QTest::qWait(quickLinkTimes().retryMs * 3);
    EXPECT_FALSE(cy.ctx.session.watcherConnected());
    EXPECT_EQ(cy.logLines().count(Game + LinkText::waiting(address)), 1);
    EXPECT_EQ(relay.connectionsMade(), 2);
}
