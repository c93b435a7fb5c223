/*
 * Opens TCP ports on the router through UPnP and NAT-PMP at once and keeps them open. PortMapper
 * gives each protocol a RouterWorker on its own thread and queues every call to it. Answers come
 * back tagged with the generation of the run that asked, so answers from ended runs are dropped.
 * The first side to map every port wins: the other side is cancelled and removes its mappings, and
 * a timer renews the winner. If no side maps, either the give-up timer or the second failure ends
 * the run with the failure that tells the user the most.
 */
#include "net/port_mapping.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <atomic>

#include <arpa/inet.h>
#include <sys/select.h>

#define ENABLE_STRNATPMPERR
#include <natpmp.h>

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

namespace tavlora {

namespace {

// Used when no router answered at all; failedState turns it into a NoRouter failure.
RouterReply noAnswer()
{
    return {RouterReply::Status::NoAnswer, {}, {}, 0, 0};
}
// Used when a router answered with an error; the text reaches the user as routerText.
RouterReply refused(const QString &text)
{
    return {RouterReply::Status::Refused, text, {}, 0, 0};
}

// The description a router shows beside our mappings in its own pages.
constexpr const char *MappingDescription = "Tavlora";

// Implements UPnP through miniupnpc. discover keeps the gateway's control URL and its first
// service type, and every later call uses them.
class UpnpRouter final : public RouterProtocol {
public:
    explicit UpnpRouter(std::chrono::milliseconds bound)
        : m_bound(bound)
    {}
    ~UpnpRouter() override { FreeUPNPUrls(&m_urls); }
    UpnpRouter(const UpnpRouter &) = delete;
    UpnpRouter &operator=(const UpnpRouter &) = delete;

    RouterReply discover() override
    {
        FreeUPNPUrls(&m_urls);
        m_urls = {};
        m_data = {};
        int error = 0;
        // Waits up to m_bound milliseconds for gateways to answer, on any local port, over IPv4,
        // with a TTL of 2.
        UPNPDev *devices = upnpDiscover(static_cast<int>(m_bound.count()), nullptr, nullptr,
                                        UPNP_LOCAL_PORT_ANY, 0, 2, &error);
        if (!devices)
            return noAnswer();
        // Receives this machine's LAN address as the gateway sees it.
        char lan[64] = {};
#if MINIUPNPC_API_VERSION >= 18
        char wan[64] = {};
        const int found =
            UPNP_GetValidIGD(devices, &m_urls, &m_data, lan, sizeof lan, wan, sizeof wan);
#else
        const int found = UPNP_GetValidIGD(devices, &m_urls, &m_data, lan, sizeof lan);
#endif
        freeUPNPDevlist(devices);
        if (found == 0)
            return noAnswer();
        m_lan = QHostAddress(QString::fromLatin1(lan));
        // Only a connected gateway may map. Any other device found is still asked for its
        // address: a gateway behind another NAT says so there.
        m_usable = found == 1;
        return {};
    }

    RouterReply externalAddress() override
    {
        char address[64] = {};
        const int result =
            UPNP_GetExternalIPAddress(m_urls.controlURL, m_data.first.servicetype, address);
        if (result != UPNPCOMMAND_SUCCESS)
            return refused(errorText(result));
        RouterReply reply;
        reply.address = QHostAddress(QString::fromLatin1(address));
        return reply;
    }

    RouterReply map(quint16 port, const QHostAddress &lanAddress, int leaseSeconds) override
    {
        if (!m_usable)
            return refused(QStringLiteral("The router is not connected to the internet"));
        const QByteArray portText = QByteArray::number(port);
        // A null lanAddress falls back to the address that discovery reported.
        const QByteArray client = (lanAddress.isNull() ? m_lan : lanAddress).toString().toLatin1();
        int result = add(portText, client, QByteArray::number(leaseSeconds));
        RouterReply reply;
        reply.leaseSeconds = leaseSeconds;
        // Some routers keep only mappings without a lease; such a mapping outlives a crash.
        if (result == 725) {
            result = add(portText, client, "0");
            reply.leaseSeconds = 0;
        }
        if (result != UPNPCOMMAND_SUCCESS)
            return refused(errorText(result));
        // UPnP maps exactly the port asked for, so the external port is the private port.
        reply.externalPort = port;
        return reply;
    }

    void unmap(quint16, quint16 externalPort) override
    {
        UPNP_DeletePortMapping(m_urls.controlURL, m_data.first.servicetype,
                               QByteArray::number(externalPort).constData(), "TCP", nullptr);
    }

private:
    // Forwards TCP traffic from the external port to the same port on client, for any remote host.
    int add(const QByteArray &port, const QByteArray &client, const QByteArray &lease)
    {
        return UPNP_AddPortMapping(m_urls.controlURL, m_data.first.servicetype, port.constData(),
                                   port.constData(), client.constData(), MappingDescription, "TCP",
                                   nullptr, lease.constData());
    }
    static QString errorText(int code)
    {
        const char *text = strupnperror(code);
        return text ? QString::fromLatin1(text) : QStringLiteral("UPnP error %1").arg(code);
    }

    std::chrono::milliseconds m_bound;
    UPNPUrls m_urls{};
    IGDdatas m_data{};
    QHostAddress m_lan;
    bool m_usable = false;
};

// Implements NAT-PMP through libnatpmp. discover opens the handle and learns the public address at
// once; externalAddress only hands that address back.
class NatPmpRouter final : public RouterProtocol {
public:
    explicit NatPmpRouter(std::chrono::milliseconds bound)
        : m_bound(bound)
    {}
    ~NatPmpRouter() override { close(); }
    NatPmpRouter(const NatPmpRouter &) = delete;
    NatPmpRouter &operator=(const NatPmpRouter &) = delete;

    RouterReply discover() override
    {
        close();
        if (initnatpmp(&m_natpmp, 0, 0) < 0)
            return noAnswer();
        // The handle is marked open before the first request, so close() releases it even when
        // that request fails.
        m_open = true;
        natpmpresp_t response{};
        if (sendpublicaddressrequest(&m_natpmp) < 0)
            return noAnswer();
        if (const int result = await(response, m_bound); result < 0)
            return failure(result);
        // The library gives the address in network byte order, while QHostAddress expects host
        // order.
        m_address = QHostAddress(ntohl(response.pnu.publicaddress.addr.s_addr));
        return {};
    }

    RouterReply externalAddress() override
    {
        RouterReply reply;
        reply.address = m_address;
        return reply;
    }

    // NAT-PMP maps for the host that sends the request, so lanAddress is not used. The router may
    // grant a different public port or lease, and the reply carries what it actually granted.
    RouterReply map(quint16 port, const QHostAddress &, int leaseSeconds) override
    {
        natpmpresp_t response{};
        if (!m_open || sendnewportmappingrequest(&m_natpmp, NATPMP_PROTOCOL_TCP, port, port,
                                                 static_cast<uint32_t>(leaseSeconds)) < 0)
            return noAnswer();
        if (const int result = await(response, m_bound); result < 0)
            return failure(result);
        RouterReply reply;
        reply.externalPort = response.pnu.newportmapping.mappedpublicport;
        reply.leaseSeconds = static_cast<int>(response.pnu.newportmapping.lifetime);
        return reply;
    }

    void unmap(quint16 port, quint16) override
    {
        // The wait for confirmation is capped at one second; for example, a bound of 3000 ms
        // becomes 1000 ms.
        natpmpresp_t response{};
        // A lifetime of 0 removes the mapping of this private port.
        if (m_open && sendnewportmappingrequest(&m_natpmp, NATPMP_PROTOCOL_TCP, port, 0, 0) >= 0)
            await(response, std::min(m_bound, std::chrono::milliseconds(1000)));
    }

private:
    // The library resends on its own schedule; this waits for an answer, up to `bound`.
    int await(natpmpresp_t &response, std::chrono::milliseconds bound)
    {
        const QDeadlineTimer deadline(bound);
        for (;;) {
            const qint64 left = deadline.remainingTime();
            // A timeout is reported as the library's no-gateway-support error.
            if (left <= 0)
                return NATPMP_ERR_NOGATEWAYSUPPORT;
            timeval wait{};
            getnatpmprequesttimeout(&m_natpmp, &wait);
            // This is the library's time until its next resend, in milliseconds, clamped at 0. For
            // example, 0 s and 250000 µs give 250; with only 100 ms left, the wait is 100 ms.
            const qint64 retryMs =
                std::max<qint64>(0, qint64(wait.tv_sec) * 1000 + wait.tv_usec / 1000);
            const qint64 ms = std::min(retryMs, left);
            wait.tv_sec = static_cast<time_t>(ms / 1000);
            wait.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(m_natpmp.s, &readable);
            // After the socket becomes readable or the wait runs out, the library reads an answer
            // or resends if its resend time has come.
            select(m_natpmp.s + 1, &readable, nullptr, nullptr, &wait);
            const int result = readnatpmpresponseorretry(&m_natpmp, &response);
            if (result != NATPMP_TRYAGAIN)
                return result;
        }
    }
    // The router's own result codes are a refusal; every other error means nothing answered.
    static RouterReply failure(int result)
    {
        const bool fromRouter = result <= NATPMP_ERR_UNDEFINEDERROR ||
                                result == NATPMP_ERR_UNSUPPORTEDVERSION ||
                                result == NATPMP_ERR_UNSUPPORTEDOPCODE;
        return fromRouter ? refused(QString::fromLatin1(strnatpmperr(result))) : noAnswer();
    }
    void close()
    {
        if (m_open)
            closenatpmp(&m_natpmp);
        m_open = false;
    }

    std::chrono::milliseconds m_bound;
    natpmp_t m_natpmp{};
    bool m_open = false;
    QHostAddress m_address;
};

// The ranges no one on the internet reaches.
const QList<QPair<QHostAddress, int>> &unreachableRanges()
{
    // The list is built once, on first use. Static initialisation is thread-safe, which matters
    // because both worker threads call this.
    static const QList<QPair<QHostAddress, int>> ranges = [] {
        QList<QPair<QHostAddress, int>> list;
        for (const char *range :
             {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16",
              "172.16.0.0/12", "192.0.0.0/24", "192.0.2.0/24", "192.168.0.0/16", "198.18.0.0/15",
              "198.51.100.0/24", "203.0.113.0/24", "240.0.0.0/4"})
            list.append(QHostAddress::parseSubnet(QString::fromLatin1(range)));
        return list;
    }();
    return ranges;
}

// The worse of two failures is the one that tells the user more.
int failureWeight(PortMapState::Failure failure)
{
    switch (failure) {
    case PortMapState::Failure::NotPublic:
        return 3;
    case PortMapState::Failure::Refused:
        return 2;
    case PortMapState::Failure::NoRouter:
        return 1;
    case PortMapState::Failure::None:
        break;
    }
    return 0;
}

// A Refused reply becomes a Refused failure, and any other reply that is not Ok becomes NoRouter.
// The router's text goes along either way.
PortMapState failedState(const RouterReply &reply)
{
    PortMapState state;
    state.kind = PortMapState::Kind::Failed;
    state.failure = reply.status == RouterReply::Status::Refused ? PortMapState::Failure::Refused
                                                                 : PortMapState::Failure::NoRouter;
    state.routerText = reply.text;
    return state;
}

} // namespace

std::unique_ptr<RouterProtocol> makeUpnpRouter(std::chrono::milliseconds bound)
{
    return std::make_unique<UpnpRouter>(bound);
}

std::unique_ptr<RouterProtocol> makeNatPmpRouter(std::chrono::milliseconds bound)
{
    return std::make_unique<NatPmpRouter>(bound);
}

bool isPublicRouterAddress(const QHostAddress &address)
{
    // Only an address with an IPv4 form can be public, and an IPv4-mapped IPv6 address counts.
    // Null addresses and other IPv6 addresses are not public.
    bool isV4 = false;
    address.toIPv4Address(&isV4);
    if (!isV4)
        return false;
    const QHostAddress v4(address.toIPv4Address());
    return std::none_of(unreachableRanges().begin(), unreachableRanges().end(),
                        [&](const auto &range) { return v4.isInSubnet(range); });
}

namespace detail {

// Owns one protocol on its own thread and remembers what it mapped, so a removal queued behind
// a request removes whatever that request made. A request the mapper no longer wants stops at
// its next step instead of mapping on for nothing.
class RouterWorker : public QObject {
    Q_OBJECT
public:
    explicit RouterWorker(std::unique_ptr<RouterProtocol> router)
        : m_router(std::move(router))
    {}

    void ask(quint64 generation, const QList<quint16> &ports, const QHostAddress &lanAddress,
             int leaseSeconds)
    {
        // A new request first removes whatever this worker's earlier request mapped.
        removeAll();
        m_lanAddress = lanAddress;
        // A failed discovery is reported even if the request has been cancelled since; the mapper
        // drops it by generation.
        if (const RouterReply found = m_router->discover(); found.status != RouterReply::Status::Ok)
            return emit answered(generation, failedState(found), 0);
        if (cancelled(generation))
            return;
        const RouterReply external = m_router->externalAddress();
        if (external.status != RouterReply::Status::Ok)
            return emit answered(generation, failedState(external), 0);
        m_address = external.address;
        // When the router's own address is private or reserved, the answer is NotPublic, with that
        // address included for the user.
        if (!isPublicRouterAddress(m_address)) {
            PortMapState state;
            state.kind = PortMapState::Kind::Failed;
            state.failure = PortMapState::Failure::NotPublic;
            state.externalAddress = m_address;
            return emit answered(generation, state, 0);
        }
        // An external port of 0 marks a port not yet mapped, and removeAll skips such entries.
        for (quint16 port : ports)
            m_mapped.append({port, 0});
        mapAll(generation, leaseSeconds);
    }

    void renew(quint64 generation, int leaseSeconds)
    {
        if (!m_mapped.isEmpty())
            mapAll(generation, leaseSeconds);
    }

    // Removes what this protocol mapped, except the forwardings `keep` holds: one router often
    // serves both protocols, and a port both mapped there is one forwarding, the winner's. Those
    // are still removed by the next removal without `keep` (a stop), which also undoes one this
    // protocol's running call makes after the winner's own removal.
    void removeAll(const PortMapState &keep = {})
    {
        // Entries are kept only when keep is a mapping on the same public address, which means the
        // same router.
        const bool shared =
            keep.kind == PortMapState::Kind::Mapped && keep.externalAddress == m_address;
        QList<QPair<quint16, quint16>> kept;
        for (const auto &mapping : std::as_const(m_mapped)) {
            // Kept entries stay in m_mapped, so a later removeAll without keep still removes them.
            // Entries that were never mapped are dropped.
            if (shared && keep.externalPorts.contains(mapping.second))
                kept.append(mapping);
            else if (mapping.second != 0)
                m_router->unmap(mapping.first, mapping.second);
        }
        m_mapped = kept;
    }

    // Called from the mapper's thread: requests up to this generation are no longer wanted.
    void cancel(quint64 generation) { m_cancelled = generation; }

signals:
    // leaseSeconds is 0 when no port reported a positive lease.
    void answered(quint64 generation, const tavlora::PortMapState &result, int leaseSeconds);

private:
    // Maps (or maps again) every port in m_mapped; on a refusal removes them all.
    void mapAll(quint64 generation, int leaseSeconds)
    {
        PortMapState state;
        state.kind = PortMapState::Kind::Mapped;
        state.externalAddress = m_address;
        std::optional<int> granted;
        for (auto &[port, external] : m_mapped) {
            // A cancelled pass returns without answering. Ports already mapped keep their external
            // ports, so the queued removeAll removes them.
            if (cancelled(generation))
                return;
            const RouterReply reply = m_router->map(port, m_lanAddress, leaseSeconds);
            if (reply.status != RouterReply::Status::Ok) {
                // One refusal undoes the whole pass, including ports mapped earlier in it.
                removeAll();
                return emit answered(generation, failedState(reply), 0);
            }
            // The value is written back through the reference, so removal uses the port the router
            // granted.
            external = reply.externalPort;
            state.externalPorts.append(external);
            // The shortest positive lease wins; for example, 3600 and 7200 give 3600.
            if (reply.leaseSeconds > 0)
                granted = std::min(granted.value_or(reply.leaseSeconds), reply.leaseSeconds);
        }
        emit answered(generation, state, granted.value_or(0));
    }

    // m_cancelled is atomic because cancel() writes it from the mapper's thread while a request
    // reads it here.
    bool cancelled(quint64 generation) const { return generation <= m_cancelled; }

    std::unique_ptr<RouterProtocol> m_router;
    std::atomic<quint64> m_cancelled{0};
    QHostAddress m_lanAddress;
    QHostAddress m_address;
    QList<QPair<quint16, quint16>> m_mapped; // private port, external port (0: not yet mapped)
};

} // namespace detail

PortMapper::PortMapper(PortMapperTimes times, QObject *parent)
    : PortMapper(makeUpnpRouter(times.discovery), makeNatPmpRouter(times.discovery), times, parent)
{}

PortMapper::PortMapper(std::unique_ptr<RouterProtocol> upnp, std::unique_ptr<RouterProtocol> natPmp,
                       PortMapperTimes times, QObject *parent)
    : QObject(parent)
    , m_times(times)
{
    // Index 0 is UPnP and index 1 is NAT-PMP; answered uses the index to name the protocol.
    std::unique_ptr<RouterProtocol> routers[] = {std::move(upnp), std::move(natPmp)};
    for (int i = 0; i < 2; ++i) {
        Side &side = m_sides[static_cast<size_t>(i)];
        side.thread = new QThread;
        side.worker = new detail::RouterWorker(std::move(routers[i]));
        side.worker->moveToThread(side.thread);
        connect(side.thread, &QThread::finished, side.worker, &QObject::deleteLater);
        connect(side.worker, &detail::RouterWorker::answered, this,
                [this, i](quint64 generation, const PortMapState &result, int lease) {
                    answered(i, generation, result, lease);
                });
        side.thread->start();
    }
    // If no side maps in time, the run ends with the most telling failure heard so far, or
    // NoRouter if none came in.
    m_giveUp.setSingleShot(true);
    connect(&m_giveUp, &QTimer::timeout, this, [this] { finish(worstAnswer()); });
    m_renew.setSingleShot(true);
    connect(&m_renew, &QTimer::timeout, this, &PortMapper::renew);
}

PortMapper::~PortMapper()
{
    // The removal queues behind any request still running, and the thread ends after it.
    for (Side &side : m_sides) {
        detail::RouterWorker *worker = side.worker;
        QMetaObject::invokeMethod(worker, [worker] {
            worker->removeAll();
            QThread::currentThread()->quit();
        });
    }
    // One deadline covers both threads, so the destructor waits at most quitBound in total.
    const QDeadlineTimer deadline(m_times.quitBound);
    for (Side &side : m_sides) {
        if (side.thread->wait(deadline))
            delete side.thread;
        else // a router that does not answer: let the thread finish on its own
            connect(side.thread, &QThread::finished, side.thread, &QObject::deleteLater);
    }
}

void PortMapper::start(const QList<quint16> &ports, const QHostAddress &lanAddress)
{
    // Ending an earlier run bumps the generation, so that run's late answers are ignored.
    stop();
    PortMapState asking;
    asking.kind = PortMapState::Kind::Asking;
    setState(asking);
    const int lease = static_cast<int>(m_times.lease.count());
    for (Side &side : m_sides) {
        // Clearing the answers keeps a failure from an earlier run out of this run's check for two
        // failures.
        side.answer.reset();
        detail::RouterWorker *worker = side.worker;
        QMetaObject::invokeMethod(worker,
                                  [worker, generation = m_generation, ports, lanAddress, lease] {
                                      worker->ask(generation, ports, lanAddress, lease);
                                  });
    }
    m_giveUp.start(m_times.giveUp);
}

void PortMapper::stop()
{
    if (m_state.kind != PortMapState::Kind::Idle)
        finish({});
}

void PortMapper::answered(int index, quint64 generation, const PortMapState &result,
                          int leaseSeconds)
{
    if (generation != m_generation)
        return;
    Side &side = m_sides[static_cast<size_t>(index)];
    // Once a side has won, only its renewals get through; before that, answers count only while
    // the state is Asking.
    const bool renewal = index == m_winner;
    if (!renewal && m_state.kind != PortMapState::Kind::Asking)
        return;
    if (result.kind != PortMapState::Kind::Mapped) {
        side.answer = result;
        // A failed renewal ends the run. A failure while asking waits for the other side, and the
        // run ends early only when both sides have failed.
        if (renewal)
            finish(result);
        else if (m_sides[0].answer && m_sides[1].answer)
            finish(worstAnswer());
        return;
    }
    if (!renewal) {
        m_winner = index;
        m_giveUp.stop();
        // The loser is cancelled directly, so its running request stops at its next step. Its
        // queued removal spares the forwardings it shares with the winner.
        detail::RouterWorker *loser = m_sides[static_cast<size_t>(1 - index)].worker;
        loser->cancel(m_generation);
        QMetaObject::invokeMethod(loser, [loser, result] { loser->removeAll(result); });
    }
    PortMapState mapped = result;
    mapped.protocol = index == 0 ? MappingProtocol::Upnp : MappingProtocol::NatPmp;
    setState(mapped);
    // The renew interval is renewEvery or half the lease, whichever is shorter; for example, a
    // 3600-second lease gives 1800000 ms. The arithmetic is done in 64 bits.
    auto every = m_times.renewEvery;
    if (leaseSeconds > 0)
        every = std::min(every, std::chrono::milliseconds(leaseSeconds * 1000LL / 2));
    m_renew.start(every);
}

PortMapState PortMapper::worstAnswer() const
{
    // This starts from NoRouter and takes only a strictly heavier answer, so when both sides
    // refuse, the UPnP refusal is shown.
    PortMapState worst = failedState(noAnswer());
    for (const Side &side : m_sides)
        if (side.answer && failureWeight(side.answer->failure) > failureWeight(worst.failure))
            worst = *side.answer;
    return worst;
}

void PortMapper::renew()
{
    if (m_winner < 0)
        return;
    detail::RouterWorker *worker = m_sides[static_cast<size_t>(m_winner)].worker;
    // The reply comes back through answered as a renewal, which either restarts the timer or ends
    // the run.
    QMetaObject::invokeMethod(worker, [worker, generation = m_generation,
                                       lease = static_cast<int>(m_times.lease.count())] {
        worker->renew(generation, lease);
    });
}

void PortMapper::finish(PortMapState state)
{
    m_giveUp.stop();
    m_renew.stop();
    // The workers are cancelled with the ending generation before it is bumped, so running
    // requests stop and queued answers fail the generation check.
    for (Side &side : m_sides)
        side.worker->cancel(m_generation);
    ++m_generation;
    m_winner = -1;
    // Queued behind any request still running, so what that request maps is removed too.
    for (Side &side : m_sides) {
        detail::RouterWorker *worker = side.worker;
        QMetaObject::invokeMethod(worker, [worker] { worker->removeAll(); });
    }
    setState(std::move(state));
}

void PortMapper::setState(PortMapState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged(m_state);
}

} // namespace tavlora

#include "port_mapping.moc"
