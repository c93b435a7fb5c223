#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

class QThread;

namespace tavlora {

// What one blocking call to a router gave.
struct RouterReply {
    enum class Status { Ok, NoAnswer, Refused };
    Status status = Status::Ok;
    QString text;             // Refused: the router's own words
    QHostAddress address;     // externalAddress: the router's address on the internet side
    quint16 externalPort = 0; // map: the port the router opened (a router may choose another)
    int leaseSeconds = 0;     // map: the lease granted (0: the router keeps it until removed)
};

// One way of asking a router for a mapping. Every call blocks, so the mapper makes them on a
// worker thread; an implementation is used by one thread only.
class RouterProtocol {
public:
    virtual ~RouterProtocol() = default;
    // Finds the router; NoAnswer when nothing answered within the implementation's bound.
    virtual RouterReply discover() = 0;
    virtual RouterReply externalAddress() = 0;
    // Forwards TCP `port` on the router's internet side to `port` at `lanAddress`.
    virtual RouterReply map(quint16 port, const QHostAddress &lanAddress, int leaseSeconds) = 0;
    virtual void unmap(quint16 port, quint16 externalPort) = 0;
};

// The real protocols. `bound` caps how long discovery waits for an answer.
std::unique_ptr<RouterProtocol> makeUpnpRouter(std::chrono::milliseconds bound);
std::unique_ptr<RouterProtocol> makeNatPmpRouter(std::chrono::milliseconds bound);

// False for the addresses no one on the internet can reach: private, shared (carrier-grade NAT),
// loopback, link-local and the reserved and documentation ranges. A router whose own external
// address is one of these sits behind another NAT, so a mapping on it opens nothing.
bool isPublicRouterAddress(const QHostAddress &address);

enum class MappingProtocol { Upnp, NatPmp };

// What the mapper has achieved, as the user is shown it.
struct PortMapState {
    enum class Kind { Idle, Asking, Mapped, Failed };
    enum class Failure { None, NoRouter, Refused, NotPublic };
    Kind kind = Kind::Idle;
    Failure failure = Failure::None;                  // Failed only
    QHostAddress externalAddress;                     // Mapped; NotPublic (the router's address)
    QList<quint16> externalPorts;                     // Mapped: in the order of the ports asked for
    MappingProtocol protocol = MappingProtocol::Upnp; // Mapped: which protocol made it
    QString routerText;                               // Refused: what the router said
    bool operator==(const PortMapState &) const = default;
};

struct PortMapperTimes {
    // How long each protocol waits for a router to answer its discovery (the UPnP library waits
    // at least a second, and that long again for each kind of device it looks for).
    std::chrono::milliseconds discovery{1000};
    // The longest a request may take before it counts as unanswered.
    std::chrono::milliseconds giveUp{3000};
    // The lease asked for, and how often it is renewed (at most half of what the router grants).
    std::chrono::seconds lease{3600};
    std::chrono::milliseconds renewEvery{1800 * 1000};
    // How long the destructor waits for the mappings to be removed.
    std::chrono::milliseconds quitBound{1500};
};

namespace detail {
class RouterWorker;
}

// Asks the router to forward TCP ports to this machine over UPnP and NAT-PMP at once; the first
// protocol to map every port wins and the other's mappings are removed. The blocking calls run
// on one worker thread per protocol; this object lives on the caller's thread and never blocks
// beyond the destructor's bound.
class PortMapper : public QObject {
    Q_OBJECT
public:
    // The real protocols.
    explicit PortMapper(PortMapperTimes times = {}, QObject *parent = nullptr);
    PortMapper(std::unique_ptr<RouterProtocol> upnp, std::unique_ptr<RouterProtocol> natPmp,
               PortMapperTimes times = {}, QObject *parent = nullptr);
    // Removes what is still mapped, waiting at most times.quitBound.
    ~PortMapper() override;

    const PortMapState &state() const { return m_state; }

    // Asks for `ports` to be forwarded to `lanAddress` (this machine as the router sees it; a
    // null address lets a protocol find it). Whatever was asked before is stopped first.
    void start(const QList<quint16> &ports, const QHostAddress &lanAddress);
    // Removes the mappings made (in the background) and goes Idle. Safe at any time.
    void stop();

signals:
    void stateChanged(const tavlora::PortMapState &state);

private:
    struct Side {
        QThread *thread = nullptr;
        detail::RouterWorker *worker = nullptr;
        // The failure this side answered the current request with.
        std::optional<PortMapState> answer;
    };

    void answered(int side, quint64 generation, const PortMapState &result, int leaseSeconds);
    void renew();
    // What to tell the user when no side mapped: the most telling failure.
    PortMapState worstAnswer() const;
    void finish(PortMapState state);
    void setState(PortMapState state);

    PortMapperTimes m_times;
    std::array<Side, 2> m_sides;
    PortMapState m_state;
    quint64 m_generation =
        1; // a worker's requests up to its cancelled one (0 at first) are dropped
    int m_winner = -1;
    QTimer m_giveUp;
    QTimer m_renew;
};

} // namespace tavlora
