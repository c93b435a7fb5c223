#include "dispatcher.h"

namespace tavlora {

void Dispatcher::setHandler(const QString &code, Handler handler)
{
    m_handlers.insert(code.toLower(), std::move(handler));
}

bool Dispatcher::ProcessMessage(const QString &body) const
{
    const qsizetype tilde = body.indexOf(u'~');
    if (tilde < 0)
        return false;
    const auto it = m_handlers.constFind(body.left(tilde).toLower());
    if (it == m_handlers.constEnd() || !*it)
        return false;
    (*it)(QStringView(body).mid(tilde + 1));
    return true;
}

} // namespace tavlora
