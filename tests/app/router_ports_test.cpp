/*
 * Tests that listening for a duel asks a scripted router, through a PortMapper, to open both the
 * duel and watcher ports, then shows the address to give. Each RoutedDuellist records every
 * address line its connection emits, so the tests can check what the player sees, and in what
 * order, against which ports the scripted UPnP router holds open. The last test checks that
 * addresses are written, read back and quoted in the form the connect window uses.
 */
#include "app/duel_connection.h"
#include "app/router_ports.h"
#include "support/scripted_router.h"
#include "support/test_support.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tavlora;
using namespace tavlora::test;
using namespace std::chrono_literals;

namespace {

// A reply with the NoAnswer status and every other field empty or zero; assigning it to a script's
// found makes that router silent.
const RouterReply NoAnswer{RouterReply::Status::NoAnswer, {}, {}, 0, 0};

// A duellist whose Listen asks a scripted router: UPnP answers as `upnp` says, NAT-PMP never.
struct RoutedDuellist : Duellist {
    std::shared_ptr<RouterScript> upnp = std::make_shared<RouterScript>();
    std::shared_ptr<RouterScript> natPmp = std::make_shared<RouterScript>();
    bool askRouter = true;
    // Counts calls to the mapper factory, so a test can tell whether a second Listen built a new
    // PortMapper.
    int mappersMade = 0;
    // Only the latest line is what the player sees now; an empty line means the address text was
    // cleared.
    QStringList lines; // every address line shown

    explicit RoutedDuellist(const QString &name)
        : Duellist(name)
    {
        // NAT-PMP never answers, so every mapping and every failure comes from the upnp script.
        natPmp->found = NoAnswer;
        ctx.connection.setRouterAccess(
            [this] {
                ++mappersMade;
                PortMapperTimes times;
                // Under the 3000 ms that waitForLineStarting allows, so a silent router's failure
                // line can arrive before the wait runs out.
                times.giveUp = 2000ms;
                return std::make_unique<PortMapper>(std::make_unique<ScriptedRouter>(upnp),
                                                    std::make_unique<ScriptedRouter>(natPmp),
                                                    times);
            },
            [this] { return askRouter; });
        QObject::connect(&ctx.connection, &DuelConnection::addressChanged,
                         [this](const QString &text) { lines << text; });
        // Ports of its own, so that the router is asked for real numbers.
        ctx.session.ports = SessionPorts{freePort(), freePort()};
    }
    QString duelPort() const { return QString::number(ctx.session.ports.host); }
    // Looks only at the newest line and polls for up to 3000 ms; it returns false if no matching
    // line arrives in time.
    bool waitForLineStarting(const QString &start) const
    {
        return QTest::qWaitFor([&] { return !lines.isEmpty() && lines.back().startsWith(start); },
                               3000);
    }
};

} // namespace

TEST(RouterPorts, ListeningOpensBothPortsAndGivesTheAddressUntilTheDuelEnds)
{
    RoutedDuellist ann(QStringLiteral("Ann"));
    ann.ctx.connection.setStatusInLog(true);
    const quint16 duel = ann.ctx.session.ports.host;
    const quint16 watcher = ann.ctx.session.ports.watcher;
    ASSERT_TRUE(ann.ctx.connection.Listen(false));
    ASSERT_FALSE(ann.lines.isEmpty());
    // The asking line comes first, before the router has answered, and names both ports.
    EXPECT_EQ(ann.lines.front(), AddressText::asking(duel, watcher));
    ASSERT_TRUE(ann.waitForLineStarting(AddressText::GivePrefix));
    // The address carries the duel port only, never the watcher port.
    const QString address = QStringLiteral("11.77.0.1:") + ann.duelPort();
    EXPECT_EQ(ann.ctx.connection.addressToGive(), address);
    EXPECT_EQ(ann.upnp->live(), (QSet<quint16>{duel, watcher}));
    // A quick start reads it in the log.
    EXPECT_TRUE(ann.logged(QStringLiteral("<Game> ") + ann.lines.back()));

    // Stop Listening closes the ports; listening again opens them again.
    ann.ctx.connection.stopListening(false);
    // Stopping emits an empty line, which clears the address shown.
    EXPECT_EQ(ann.lines.back(), QString());
    EXPECT_EQ(ann.ctx.connection.addressToGive(), QString());
    // Closing the mappings may finish after stopListening returns, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ann.upnp->live().isEmpty(); }, 3000));

    Duellist bob(QStringLiteral("Bob"));
    connectDuel(ann, bob);
    ASSERT_TRUE(ann.waitForLineStarting(AddressText::GivePrefix));
    EXPECT_EQ(ann.ctx.connection.addressToGive(), address);
    // The duel goes on with the ports open (a watcher may still come); its end closes them.
    EXPECT_EQ(ann.upnp->live(), (QSet<quint16>{duel, watcher}));
    bob.ctx.session.stop();
    // Bob stopping his session ends the duel; the Disconnected line in Ann's log marks that end.
    ASSERT_TRUE(ann.waitForLine(QStringLiteral("<Game> ") + ConnectionText::Disconnected));
    EXPECT_EQ(ann.ctx.connection.addressToGive(), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ann.upnp->live().isEmpty(); }, 3000));
    // Both Listens and the duel shared one PortMapper.
    EXPECT_EQ(ann.mappersMade, 1);
}

TEST(RouterPorts, WhenTheRouterCannotOpenThePortsThePlayerIsToldWhatToDo)
{
    enum class Router { Silent, Refuses, Private, NotAsked };
    struct Case {
        Router router;
        const char *says;
    };
    // Private gives only the message's opening words, because the line then goes on;
    // waitForLineStarting matches by prefix.
    const Case cases[] = {
        {Router::Silent, "No router answered the request to open TCP ports %1 and %2."},
        {Router::Refuses, "Your router refused to open TCP ports %1 and %2 "
                          "(ConflictInMappingEntry)."},
        {Router::Private,
         "Your router is not on the internet itself: its own address, 10.0.0.1, is not an "
         "internet address, so another router"},
        {Router::NotAsked, "Your router is not asked to open ports (see Settings)."},
    };
    for (const Case &c : cases) {
        RoutedDuellist ann(QStringLiteral("Ann"));
        const quint16 duel = ann.ctx.session.ports.host;
        const quint16 watcher = ann.ctx.session.ports.watcher;
        if (c.router == Router::Silent)
            ann.upnp->found = NoAnswer;
        // UPnP refuses only the watcher port, so a partial mapping must still give no address.
        if (c.router == Router::Refuses)
            ann.upnp->refusedPort = watcher;
        if (c.router == Router::Private)
            ann.upnp->external.address = QHostAddress(QStringLiteral("10.0.0.1"));
        ann.askRouter = c.router != Router::NotAsked;
        QString says = QString::fromLatin1(c.says);
        // Only messages with %1 take the two port numbers, duel port first.
        if (says.contains(QStringLiteral("%1")))
            says = says.arg(duel).arg(watcher);

        ASSERT_TRUE(ann.ctx.connection.Listen(false));
        ASSERT_TRUE(ann.waitForLineStarting(says))
            << c.says << ' ' << ann.lines.join(u'|').toStdString();
        const QString &line = ann.lines.back();
        // Never an address that would not work, and always what to do instead.
        EXPECT_EQ(ann.ctx.connection.addressToGive(), QString()) << c.says;
        EXPECT_FALSE(line.contains(AddressText::GivePrefix)) << c.says;
        EXPECT_TRUE(line.contains(QStringLiteral("TCP ports %1 and %2").arg(duel).arg(watcher)));
        // With the router turned off the advice to let the opponent listen is left out, and the
        // router is never called.
        if (c.router != Router::NotAsked)
            EXPECT_TRUE(line.contains(QStringLiteral("let your opponent listen and connect to "
                                                     "them")))
                << line.toStdString();
        else
            EXPECT_EQ(ann.upnp->calls(), 0);
        // Any port that was mapped before a failure is closed again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ann.upnp->live().isEmpty(); }, 3000));
    }
}

TEST(RouterPorts, AddressesAreWrittenAsTheConnectWindowTakesThem)
{
    EXPECT_EQ(hostAndPort(QHostAddress(QStringLiteral("11.77.0.1")), 7238),
              QStringLiteral("11.77.0.1:7238"));
    // IPv6 addresses are bracketed, so the colon before the port stays unambiguous.
    EXPECT_EQ(hostAndPort(QHostAddress(QStringLiteral("2001:db8::5")), 7238),
              QStringLiteral("[2001:db8::5]:7238"));
    for (const QString &written :
         {QStringLiteral("11.77.0.1:7238"), QStringLiteral("[2001:db8::5]:7238")}) {
        const std::optional<HostPort> read = parseHostPort(written, 1);
        ASSERT_TRUE(read) << written.toStdString();
        EXPECT_EQ(read->port, 7238);
    }
    EXPECT_EQ(
        AddressText::give(QStringLiteral("11.77.0.1:7238"), QStringLiteral("[2001:db8::5]:7238")),
        QStringLiteral("Give your opponent this address: 11.77.0.1:7238 or "
                       "[2001:db8::5]:7238"));
}
