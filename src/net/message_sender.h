#pragma once

#include <QString>

namespace tavlora {

// Where the program's messages go. Everything that announces something sends through this; the
// session writes to its sockets, tests record.
class MessageSender {
public:
    virtual ~MessageSender() = default;
    // A message of this program: to the opponent and to a connected watcher.
    virtual void SendToOpponent(const QString &body) = 0;
    // A body received from the opponent, passed on to a connected watcher.
    virtual void relayToWatcher(const QString &body) = 0;
    // A message for the watcher alone (the state a newly connected watcher is sent).
    virtual void sendToWatcher(const QString &body) = 0;
    virtual bool opponentConnected() const = 0;
};

} // namespace tavlora
