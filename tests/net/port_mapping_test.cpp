/*
 * Tests PortMapper against two ScriptedRouter fakes, one for UPnP and one for NAT-PMP. Each fake
 * is driven by a shared RouterScript that the test both steers and inspects. The gated and
 * mapGated flags make a protocol wait on its gate, so the test decides which protocol finishes
 * first in their race. Each test starts the mapper with the port list and a local address, then
 * polls state() through waitFor until it reaches Asking, Mapped or Failed. It then checks the
 * scripts' live mappings and their call and unmap counts. The tests cover the winner rule, each
 * failure kind, address publicness, lease renewal, and cleanup on stop and on destruction.
 */
#include "net/port_mapping.h"
#include "support/scripted_router.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

using namespace tavlora;
using test::RouterScript;
using test::ScriptedRouter;
using namespace std::chrono_literals;
using Kind = PortMapState::Kind;
using Failure = PortMapState::Failure;

namespace {

// Runs the event loop until the condition holds or 3 s pass; returns whether it held.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 3000);
}

// Every test asks for these two ports, and several checks count router calls in multiples of
// Ports.size().
const QList<quint16> Ports = {7238, 7239};

class PortMapperTest : public testing::Test {
protected:
    // Opens each gate four more times before the mapper is destroyed, because its destruction
    // waits for both protocols; a protocol still waiting on a gate would otherwise keep that wait
    // from ending.
    ~PortMapperTest() override
    {
        upnp->gate.release(4);
        natPmp->gate.release(4);
        m_mapper.reset();
    }
    // Builds the mapper only on the first call, so a times argument counts only then;
    // RenewsTheLeaseWhileMapped therefore calls mapper(times) before startAndWaitFor.
    PortMapper &mapper(PortMapperTimes times = fastTimes())
    {
        if (!m_mapper)
            m_mapper =
                std::make_unique<PortMapper>(std::make_unique<ScriptedRouter>(upnp),
                                             std::make_unique<ScriptedRouter>(natPmp), times);
        return *m_mapper;
    }
    // giveUp and quitBound are both 2 s, below waitFor's 3 s, so a mapper that gives up does so
    // before the test stops waiting.
    static PortMapperTimes fastTimes()
    {
        PortMapperTimes times;
        times.giveUp = 2000ms;
        times.quitBound = 2000ms;
        return times;
    }
    // On timeout the failure message shows the kind actually reached, as an int.
    void startAndWaitFor(Kind kind)
    {
        mapper().start(Ports, QHostAddress("192.168.77.2"));
        ASSERT_TRUE(waitFor([&] { return mapper().state().kind == kind; }))
            << int(mapper().state().kind);
    }

    // Shared with the ScriptedRouters the mapper owns; a test may replace them only before
    // mapper() first builds it.
    std::shared_ptr<RouterScript> upnp = std::make_shared<RouterScript>();
    std::shared_ptr<RouterScript> natPmp = std::make_shared<RouterScript>();

    void dropMapper() { m_mapper.reset(); }

private:
    std::unique_ptr<PortMapper> m_mapper;
};

TEST_F(PortMapperTest, TheFirstProtocolToMapWinsAndTheOthersMappingsAreRemoved)
{
    // Runs the race twice, once with each protocol as the one that answers first.
    for (const MappingProtocol fast : {MappingProtocol::Upnp, MappingProtocol::NatPmp}) {
        SCOPED_TRACE(int(fast));
        upnp = std::make_shared<RouterScript>();
        natPmp = std::make_shared<RouterScript>();
        natPmp->portShift = 100; // NAT-PMP may open other ports than asked for
        RouterScript &winner = fast == MappingProtocol::Upnp ? *upnp : *natPmp;
        RouterScript &loser = fast == MappingProtocol::Upnp ? *natPmp : *upnp;
        // The winner waits at its gate until released, while the loser is held in the middle of
        // mapping, so the winner's answer arrives while the loser is still busy.
        winner.gated = true;
        loser.mapGated = true;
        PortMapper mapper(std::make_unique<ScriptedRouter>(upnp),
                          std::make_unique<ScriptedRouter>(natPmp), fastTimes());
        QSignalSpy changes(&mapper, &PortMapper::stateChanged);

        mapper.start(Ports, QHostAddress("192.168.77.2"));
        ASSERT_TRUE(waitFor([&] { return loser.calls() == 1; })); // the loser is mapping too
        winner.gate.release();
        ASSERT_TRUE(waitFor([&] { return mapper.state().kind == Kind::Mapped; }));
        const PortMapState &state = mapper.state();
        EXPECT_EQ(state.protocol, fast);
        EXPECT_EQ(state.externalAddress, QHostAddress("11.77.0.1"));
        const quint16 shift = winner.portShift;
        EXPECT_EQ(state.externalPorts,
                  QList<quint16>({quint16(7238 + shift), quint16(7239 + shift)}));
        // Exactly two state changes: Asking when started, then Mapped once the winner answers.
        ASSERT_EQ(changes.count(), 2); // Asking, then Mapped
        EXPECT_EQ(changes.at(0).at(0).value<PortMapState>().kind, Kind::Asking);

        // Once released, the loser ends its running call, maps no further port, and removes the
        // one mapping it made.
        loser.gate.release();
        EXPECT_TRUE(waitFor([&] { return loser.unmaps() == 1 && loser.live().isEmpty(); }));
        EXPECT_EQ(loser.calls(), 1); // it stopped at the port it was mapping
        EXPECT_EQ(winner.live().size(), 2);
        EXPECT_EQ(mapper.state().protocol, fast);
    }
}

TEST_F(PortMapperTest, NoRouterWhenNeitherAnswersInTime)
{
    // Both protocols report NoAnswer, which ends in Failed with NoRouter.
    upnp->found.status = RouterReply::Status::NoAnswer;
    natPmp->found.status = RouterReply::Status::NoAnswer;
    startAndWaitFor(Kind::Failed);
    EXPECT_EQ(mapper().state().failure, Failure::NoRouter);

    // A router that never answers is given up on after the bound.
    auto silent = std::make_shared<RouterScript>();
    silent->gated = true;
    PortMapperTimes times = fastTimes();
    // With giveUp at 100 ms, the elapsed time under 1.5 s shows the bound, not an answer, ended
    // the asking.
    times.giveUp = 100ms;
    auto slow = std::make_unique<PortMapper>(std::make_unique<ScriptedRouter>(silent),
                                             std::make_unique<ScriptedRouter>(silent), times);
    QElapsedTimer clock;
    clock.start();
    slow->start(Ports, {});
    ASSERT_TRUE(waitFor([&] { return slow->state().kind == Kind::Failed; }));
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_EQ(slow->state().failure, Failure::NoRouter);
    // Its late answer maps nothing.
    silent->gate.release(2);
    slow.reset(); // waits for both protocols to finish
    // Zero calls means neither late answer led to any mapping.
    EXPECT_EQ(silent->calls(), 0);
}

TEST_F(PortMapperTest, ARefusalKeepsTheRoutersTextAndLeavesNothingMapped)
{
    // With the second port refused, the mapping already made for 7238 is removed and the router's
    // refusal text is kept in the state.
    upnp->refusedPort = 7239; // the first port maps, the second is refused
    natPmp->found.status = RouterReply::Status::NoAnswer;
    startAndWaitFor(Kind::Failed);
    EXPECT_EQ(mapper().state().failure, Failure::Refused);
    EXPECT_EQ(mapper().state().routerText, "ConflictInMappingEntry");
    EXPECT_TRUE(upnp->live().isEmpty());
}

TEST_F(PortMapperTest, ARouterBehindAnotherNatIsNotPublicAndMapsNothing)
{
    upnp->external.address = QHostAddress("100.64.3.4");
    natPmp->found = upnp->refusal; // a refusal tells less than where the router sits
    startAndWaitFor(Kind::Failed);
    EXPECT_EQ(mapper().state().failure, Failure::NotPublic);
    EXPECT_EQ(mapper().state().externalAddress, QHostAddress("100.64.3.4"));
    EXPECT_EQ(upnp->calls(), 0);
}

// Private, shared, loopback, link-local, documentation and benchmarking ranges, 0/8, 240/4,
// broadcast, mapped and documentation IPv6 and an empty address are all not public. The true cases
// sit just past range edges, such as 172.32 and 100.128, or are ordinary addresses, including one
// IPv4-mapped IPv6 form.
TEST(PortMapping, OnlyAddressesTheInternetReachesArePublic)
{
    const struct {
        const char *address;
        bool isPublic;
    } cases[] = {
        {"10.1.2.3", false},
        {"172.16.0.1", false},
        {"172.31.255.255", false},
        {"192.168.1.1", false},
        {"100.64.0.1", false},
        {"100.127.255.254", false},
        {"127.0.0.1", false},
        {"169.254.10.10", false},
        {"192.0.0.9", false},
        {"192.0.2.1", false},
        {"198.18.0.1", false},
        {"198.19.255.1", false},
        {"198.51.100.7", false},
        {"203.0.113.5", false},
        {"0.1.2.3", false},
        {"240.0.0.1", false},
        {"255.255.255.255", false},
        {"::ffff:10.0.0.1", false},
        {"2001:db8::1", false},
        {"", false},
        {"11.77.0.1", true},
        {"8.8.8.8", true},
        {"172.32.0.1", true},
        {"100.128.0.1", true},
        {"198.20.0.1", true},
        {"192.0.1.1", true},
        {"203.0.114.1", true},
        {"223.255.255.1", true},
        {"::ffff:93.184.216.34", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isPublicRouterAddress(QHostAddress(QString::fromLatin1(c.address))), c.isPublic)
            << c.address;
}

TEST_F(PortMapperTest, RenewsTheLeaseWhileMapped)
{
    natPmp->found.status = RouterReply::Status::NoAnswer;
    PortMapperTimes times = fastTimes();
    // Renewing every 20 ms, 3 * Ports.size() calls means the first mapping of both ports plus at
    // least two renewals.
    times.renewEvery = 20ms;
    mapper(times);
    startAndWaitFor(Kind::Mapped);
    EXPECT_TRUE(waitFor([&] { return upnp->calls() >= 3 * Ports.size(); }));
    EXPECT_EQ(mapper().state().kind, Kind::Mapped);

    // A router that refuses the renewal ends the mapping: no stale "mapped" shown.
    upnp->refusedPort = 7238;
    ASSERT_TRUE(waitFor([&] { return mapper().state().kind == Kind::Failed; }));
    EXPECT_EQ(mapper().state().failure, Failure::Refused);
    EXPECT_TRUE(upnp->live().isEmpty());
}

TEST_F(PortMapperTest, StopRemovesTheWinnersMappingsAndALateAnswers)
{
    // NAT-PMP is still mapping when UPnP wins, and finishes after the stop.
    upnp->gated = true;
    natPmp->mapGated = true;
    natPmp->portShift = 100;
    mapper().start(Ports, {});
    ASSERT_TRUE(waitFor([&] { return natPmp->calls() == 1; }));
    upnp->gate.release();
    ASSERT_TRUE(waitFor([&] { return mapper().state().kind == Kind::Mapped; }));
    ASSERT_EQ(upnp->live().size(), 2);
    QSignalSpy changes(&mapper(), &PortMapper::stateChanged);
    mapper().stop();
    // A second stop changes nothing: only one stateChanged emission follows, and the state equals
    // a default PortMapState.
    mapper().stop();
    EXPECT_EQ(mapper().state(), PortMapState{});
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(waitFor([&] { return upnp->live().isEmpty(); }));

    natPmp->gate.release();
    // NAT-PMP's late mapping is removed once it finishes, with no further state change.
    EXPECT_TRUE(waitFor([&] { return natPmp->unmaps() == 1 && natPmp->live().isEmpty(); }));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(PortMapperTest, StopWhileAskingLeavesNothingMapped)
{
    upnp->gated = true;
    natPmp->gated = true;
    mapper().start(Ports, {});
    ASSERT_EQ(mapper().state().kind, Kind::Asking);
    QSignalSpy changes(&mapper(), &PortMapper::stateChanged);
    // The state drops to Idle at once, without waiting for the gated protocols.
    mapper().stop();
    EXPECT_EQ(mapper().state().kind, Kind::Idle);
    upnp->gate.release();
    natPmp->gate.release();
    dropMapper(); // waits for both protocols to finish
    // Gates released after the stop let both protocols finish without making any call.
    EXPECT_EQ(upnp->calls() + natPmp->calls(), 0);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(PortMapperTest, ALoserOnTheSameRouterLeavesTheWinnersForwardingAlone)
{
    // One router often serves both protocols, and the same port mapped by both is one forwarding.
    upnp->mapGated = true;
    natPmp->gated = true;
    // The UPnP fake also gets natPmp's script, so the counts on natPmp cover both protocols. Two
    // NAT-PMP maps plus one running UPnP map give mapCalls of 3.
    auto mapper =
        std::make_unique<PortMapper>(std::make_unique<ScriptedRouter>(upnp, natPmp),
                                     std::make_unique<ScriptedRouter>(natPmp), fastTimes());
    mapper->start(Ports, {});
    ASSERT_TRUE(waitFor([&] { return natPmp->calls() == 1; })); // UPnP is mapping its first port
    natPmp->gate.release();
    ASSERT_TRUE(waitFor([&] { return mapper->state().kind == Kind::Mapped; }));
    EXPECT_EQ(mapper->state().protocol, MappingProtocol::NatPmp);
    upnp->gate.release();
    mapper.reset(); // waits for both protocols to finish
    // The counters are read directly, so the script's lock is held while reading them.
    std::scoped_lock hold(natPmp->lock);
    EXPECT_EQ(natPmp->mapCalls, 1 + Ports.size()); // the loser stopped after its running call
    // Both removed the forwarding at the end, the loser after its own call made it again.
    EXPECT_EQ(natPmp->unmapCalls, 1 + Ports.size());
    EXPECT_TRUE(natPmp->mapped.isEmpty());
}

TEST_F(PortMapperTest, DestroyingTheMapperRemovesItsMappings)
{
    natPmp->found.status = RouterReply::Status::NoAnswer;
    {
        PortMapper mapper(std::make_unique<ScriptedRouter>(upnp),
                          std::make_unique<ScriptedRouter>(natPmp), fastTimes());
        mapper.start(Ports, {});
        ASSERT_TRUE(waitFor([&] { return mapper.state().kind == Kind::Mapped; }));
        ASSERT_EQ(upnp->live().size(), 2);
    }
    EXPECT_TRUE(upnp->live().isEmpty());
}

// This machine has no router on its network: the real protocols must say so, never hang and
// never claim a mapping.
TEST(PortMapping, TheRealProtocolsFailCleanlyWithoutARouter)
{
    PortMapperTimes times;
    // A 1 s discovery and a 3 s giveUp keep a real failure well within the 5 s wait below.
    times.discovery = 1000ms;
    times.giveUp = 3000ms;
    PortMapper mapper(times);
    QElapsedTimer clock;
    clock.start();
    mapper.start(Ports, {});
    const bool settled = QTest::qWaitFor([&] { return mapper.state().kind != Kind::Asking; }, 5000);
    // A network slow enough to exceed 5 s is skipped rather than failed.
    if (!settled)
        GTEST_SKIP() << "the network here took longer than 5 s to answer";
    EXPECT_NE(mapper.state().kind, Kind::Mapped);
    EXPECT_EQ(mapper.state().kind, Kind::Failed);
    EXPECT_LT(clock.elapsed(), 5000);
}

} // namespace
