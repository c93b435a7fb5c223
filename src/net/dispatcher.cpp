/*
 * Parses a received body and calls the handler registered for its kind, but only when parsing
 * produced a message.
 */
#include "dispatcher.h"

namespace tavlora {

bool Dispatcher::ProcessMessage(const QString &body) const
{
    const wire::Parsed parsed = wire::parse(body);
    if (!parsed.kind || !m_handlers[*parsed.kind])
        return false;
    if (parsed.message)
        m_handlers[*parsed.kind](*parsed.message);
    return true;
}

} // namespace tavlora
