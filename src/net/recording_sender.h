#pragma once

#include "net/message_sender.h"

#include <QStringList>

#include <vector>

namespace tavlora {

// A sender that keeps what was sent, for tests and for checks of what would go out.
class RecordingSender : public MessageSender {
public:
    enum class Target { Opponent, Relay, Watcher };
    struct Sent {
        Target target;
        QString body;
        bool operator==(const Sent &) const = default;
    };

    std::vector<Sent> sent;
    bool connected = false;

    void SendToOpponent(const QString &body) override { sent.push_back({Target::Opponent, body}); }
    void relayToWatcher(const QString &body) override { sent.push_back({Target::Relay, body}); }
    void sendToWatcher(const QString &body) override { sent.push_back({Target::Watcher, body}); }
    bool opponentConnected() const override { return connected; }

    // The bodies sent to the opponent, in order.
    QStringList toOpponent() const
    {
        QStringList bodies;
        for (const Sent &s : sent)
            if (s.target == Target::Opponent)
                bodies.append(s.body);
        return bodies;
    }
};

} // namespace tavlora
