#pragma once

#include "net/port_mapping.h"

#include <QSemaphore>
#include <QSet>

#include <memory>
#include <mutex>

namespace tavlora::test {

// What a scripted router answers, and what it holds mapped. The mapper calls it from its worker
// thread while the test reads it, hence the lock.
struct RouterScript {
    RouterReply found; // discover
    RouterReply external{RouterReply::Status::Ok, {}, QHostAddress("11.77.0.1"), 0, 0};
    RouterReply refusal{RouterReply::Status::Refused, "ConflictInMappingEntry", {}, 0, 0};
    quint16 refusedPort = 0; // map refuses this port
    quint16 portShift = 0;   // the router opens port + portShift
    bool gated = false;      // discover waits until the test opens the gate
    bool mapGated = false;   // map waits until the test opens the gate
    QSemaphore gate;

    std::mutex lock;
    QSet<quint16> mapped; // external ports
    int mapCalls = 0;
    int unmapCalls = 0;

    QSet<quint16> live()
    {
        std::scoped_lock hold(lock);
        return mapped;
    }
    int calls()
    {
        std::scoped_lock hold(lock);
        return mapCalls;
    }
    int unmaps()
    {
        std::scoped_lock hold(lock);
        return unmapCalls;
    }
};

// `table` is the router's table of mappings: two protocols served by one router share one.
class ScriptedRouter final : public RouterProtocol {
public:
    explicit ScriptedRouter(std::shared_ptr<RouterScript> script,
                            std::shared_ptr<RouterScript> table = {})
        : m_script(std::move(script))
        , m_table(table ? std::move(table) : m_script)
    {}
    RouterReply discover() override
    {
        if (m_script->gated)
            m_script->gate.tryAcquire(1, 10000);
        return m_script->found;
    }
    RouterReply externalAddress() override { return m_script->external; }
    RouterReply map(quint16 port, const QHostAddress &, int leaseSeconds) override
    {
        {
            std::scoped_lock hold(m_table->lock);
            ++m_table->mapCalls;
        }
        if (m_script->mapGated)
            m_script->gate.tryAcquire(1, 10000);
        if (port == m_script->refusedPort)
            return m_script->refusal;
        RouterReply reply;
        reply.externalPort = port + m_script->portShift;
        reply.leaseSeconds = leaseSeconds;
        std::scoped_lock hold(m_table->lock);
        m_table->mapped.insert(reply.externalPort);
        return reply;
    }
    void unmap(quint16, quint16 externalPort) override
    {
        std::scoped_lock hold(m_table->lock);
        ++m_table->unmapCalls;
        m_table->mapped.remove(externalPort);
    }

private:
    std::shared_ptr<RouterScript> m_script;
    std::shared_ptr<RouterScript> m_table;
};

} // namespace tavlora::test
