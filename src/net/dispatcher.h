#pragma once

#include "net/protocol.h"

#include <QString>

#include <array>
#include <functional>

namespace tavlora {

// From a message to its handler. A body is parsed into its message (wire::parse) and handed to
// the handler of its type; a body whose fields fail their checks reaches no handler. Handlers
// are registered by the parts of the program that own what a message changes, so this folder
// knows none of them.
class Dispatcher {
public:
    // Registers the handler of a message type; a second registration replaces the first.
    template <class M> void setHandler(std::function<void(const M &)> handler)
    {
        m_handlers[wire::kindOf<M>()] = [handler = std::move(handler)](const wire::Message &m) {
            handler(std::get<M>(m));
        };
    }

    // Hands one received body to its handler. A body without "~", with an unknown code or with
    // no handler for its code is ignored; returns whether its code has a handler (whether or
    // not its fields passed).
    bool ProcessMessage(const QString &body) const;

private:
    std::array<std::function<void(const wire::Message &)>, wire::KindCount> m_handlers;
};

} // namespace tavlora
