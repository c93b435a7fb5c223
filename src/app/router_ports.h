#pragma once

#include "net/port_mapping.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace tavlora {

// What the host is told about reaching this machine from the internet.
namespace AddressText {
inline const QString GivePrefix = QStringLiteral("Give your opponent this address: ");
QString asking(quint16 duelPort, quint16 watcherPort);
QString notAsked(quint16 duelPort, quint16 watcherPort);
// The address line for a mapped router, with the IPv6 address where the machine has one.
QString give(const QString &address, const QString &ipv6Address);
// Why opponents outside cannot reach this machine, and what the player can do about it.
QString cannotReach(const PortMapState &state, quint16 duelPort, quint16 watcherPort,
                    const QString &ipv6Address);
} // namespace AddressText

// "host:port", with the brackets an IPv6 host needs.
QString hostAndPort(const QHostAddress &address, quint16 port);

// A global IPv6 address of this machine (not loopback, link-local or unique-local), else null.
QHostAddress globalIpv6Address();

// Makes the mapper that asks the home router; null where no router may be asked (tests).
using PortMapperFactory = std::function<std::unique_ptr<PortMapper>()>;

// The host's reach from the internet: while the duel port is open the router is asked to forward
// both ports to this machine, and the player is told the address to give, or why there is none.
class RouterPorts : public QObject {
    Q_OBJECT
public:
    explicit RouterPorts(QObject *parent = nullptr);
    ~RouterPorts() override;

    void setFactory(PortMapperFactory factory) { m_factory = std::move(factory); }
    // Where the machine's own IPv6 address comes from (tests give their own).
    std::function<QHostAddress()> findIpv6 = globalIpv6Address;

    // Listening on these ports (a watcher port of 0: none held): asks the router when
    // `askRouter`, else says how to open them.
    void open(quint16 duelPort, quint16 watcherPort, bool askRouter);
    // Listening ended: the mappings are removed in the background, the line is cleared.
    void close();

    // The line shown under the listen status; empty while not listening.
    const QString &text() const { return m_text; }
    // What the Copy button copies: the address to give, empty while there is none.
    const QString &address() const { return m_address; }

signals:
    void textChanged(const QString &text);

private:
    void mapperChanged(const PortMapState &state);
    void show(const QString &text, const QString &address);

    PortMapperFactory m_factory;
    std::unique_ptr<PortMapper> m_mapper;
    quint16 m_duelPort = 0;
    quint16 m_watcherPort = 0;
    QString m_ipv6;
    QString m_text;
    QString m_address;
};

} // namespace tavlora
