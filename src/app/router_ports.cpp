/*
 * Turns the state of a home-router port mapping into the line shown under the listen status, and
 * the address the Copy button copies. open records the ports and works out the IPv6 address once
 * per call. It then either stops any mapper and shows the "not asked" line, or asks the mapper to
 * forward the ports; the mapper is made from the factory the first time it is needed and kept
 * after that. Each state the mapper reports comes back through mapperChanged, which builds a line
 * from AddressText and passes it to show. show stores the copyable address and emits textChanged
 * only when the line differs. close stops the mapper and clears both.
 */
#include "router_ports.h"

#include <QNetworkInterface>

namespace tavlora {

namespace AddressText {

namespace {
// A watcher port of 0 is one this program does not hold.
QString bothPorts(quint16 duelPort, quint16 watcherPort)
{
    // For example, bothPorts(4000, 0) gives "TCP port 4000" and bothPorts(4000, 4001) gives "TCP
    // ports 4000 and 4001".
    if (watcherPort == 0)
        return QStringLiteral("TCP port %1").arg(duelPort);
    return QStringLiteral("TCP ports %1 and %2").arg(duelPort).arg(watcherPort);
}
} // namespace

QString asking(quint16 duelPort, quint16 watcherPort)
{
    return QStringLiteral("Asking your router to open %1...").arg(bothPorts(duelPort, watcherPort));
}

QString notAsked(quint16 duelPort, quint16 watcherPort)
{
    return QStringLiteral("Your router is not asked to open ports (see Settings). Opponents on the "
                          "internet reach you only if your router forwards %1 to this machine.")
        .arg(bothPorts(duelPort, watcherPort));
}

QString give(const QString &address, const QString &ipv6Address)
{
    QString line = GivePrefix + address;
    if (!ipv6Address.isEmpty())
        line += QStringLiteral(" or ") + ipv6Address;
    return line;
}

QString cannotReach(const PortMapState &state, quint16 duelPort, quint16 watcherPort,
                    const QString &ipv6Address)
{
    const QString ports = bothPorts(duelPort, watcherPort);
    QString why;
    QString where = QStringLiteral("on your router");
    // None has no text of its own: it shares NoRouter's line.
    switch (state.failure) {
    case PortMapState::Failure::Refused:
        why = QStringLiteral("Your router refused to open %1").arg(ports);
        if (!state.routerText.isEmpty())
            why += QStringLiteral(" (%1)").arg(state.routerText);
        why += u'.';
        break;
    case PortMapState::Failure::NotPublic:
        why = QStringLiteral("Your router is not on the internet itself: ");
        // A null external address means the router reported none, so the sentence skips straight
        // to the other router.
        if (!state.externalAddress.isNull())
            why += QStringLiteral("its own address, %1, is not an internet address, so ")
                       .arg(state.externalAddress.toString());
        why += QStringLiteral("another router or your provider's network stands between it and "
                              "the internet.");
        where = QStringLiteral("on the router that faces the internet");
        break;
    case PortMapState::Failure::NoRouter:
    case PortMapState::Failure::None:
        why = QStringLiteral("No router answered the request to open %1.").arg(ports);
        break;
    }
    QString line =
        why + QStringLiteral(" Opponents on the internet cannot reach this machine directly: "
                             "forward %1 to this machine by hand %2, or let your opponent "
                             "listen and connect to them.")
                  .arg(ports, where);
    if (!ipv6Address.isEmpty())
        line += QStringLiteral(" Over IPv6 they may reach you at %1.").arg(ipv6Address);
    return line;
}

} // namespace AddressText

QString hostAndPort(const QHostAddress &address, quint16 port)
{
    const QString host = address.toString();
    return (address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + host + u']' : host) +
           u':' + QString::number(port);
}

QHostAddress globalIpv6Address()
{
    // Returns the first match in the order the system lists addresses. Link-local and loopback
    // addresses fail isGlobal, unique-local ones are dropped explicitly, and any address carrying
    // a scope id is skipped.
    for (const QHostAddress &address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv6Protocol && address.isGlobal() &&
            !address.isUniqueLocalUnicast() && address.scopeId().isEmpty())
            return address;
    return {};
}

RouterPorts::RouterPorts(QObject *parent)
    : QObject(parent)
{}

RouterPorts::~RouterPorts() = default;

void RouterPorts::open(quint16 duelPort, quint16 watcherPort, bool askRouter)
{
    m_duelPort = duelPort;
    m_watcherPort = watcherPort;
    // An empty findIpv6 means no IPv6 address is offered at all.
    const QHostAddress ipv6 = findIpv6 ? findIpv6() : QHostAddress();
    // The IPv6 text carries the local duel port, not a port the router mapped.
    m_ipv6 = ipv6.isNull() ? QString() : hostAndPort(ipv6, duelPort);
    if (!askRouter) {
        // A mapper left running from an earlier open with askRouter set is stopped here.
        if (m_mapper)
            m_mapper->stop();
        show(AddressText::notAsked(duelPort, watcherPort), m_ipv6);
        return;
    }
    // The mapper is made once and its stateChanged is connected once; later opens reuse it. A
    // factory that returns null leaves m_mapper empty.
    if (!m_mapper && m_factory) {
        m_mapper = m_factory();
        if (m_mapper)
            connect(m_mapper.get(), &PortMapper::stateChanged, this, &RouterPorts::mapperChanged);
    }
    if (!m_mapper) // nothing may be asked: nothing to tell
        return;
    // The duel port always comes first, which mapperChanged relies on when it reads externalPorts
    // at index 0.
    QList<quint16> ports{duelPort};
    if (watcherPort != 0)
        ports.append(watcherPort);
    m_mapper->start(ports, QHostAddress());
}

void RouterPorts::close()
{
    if (m_mapper)
        m_mapper->stop();
    // Clearing emits textChanged only if a line was showing.
    show({}, {});
}

void RouterPorts::mapperChanged(const PortMapState &state)
{
    switch (state.kind) {
    case PortMapState::Kind::Idle:
        return; // close() says so
    case PortMapState::Kind::Asking:
        show(AddressText::asking(m_duelPort, m_watcherPort), {});
        return;
    case PortMapState::Kind::Mapped: {
        // If the router mapped local port 4000 to external port 40123, the address shows 40123.
        // When the router reports no ports, the local duel port is used.
        const quint16 duelPort = state.externalPorts.value(0, m_duelPort);
        const QString address = hostAndPort(state.externalAddress, duelPort);
        // While mapped, Copy gives the router's address, not the IPv6 one.
        show(AddressText::give(address, m_ipv6), address);
        return;
    }
    case PortMapState::Kind::Failed:
        // On failure, Copy falls back to the IPv6 address, which is empty when the machine has
        // none.
        show(AddressText::cannotReach(state, m_duelPort, m_watcherPort, m_ipv6), m_ipv6);
        return;
    }
}

void RouterPorts::show(const QString &text, const QString &address)
{
    // The address is updated even when the line is unchanged, so Copy always has the latest one;
    // no signal is sent for the address alone.
    m_address = address;
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged(text);
}

} // namespace tavlora
