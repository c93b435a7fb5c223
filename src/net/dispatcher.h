#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>

namespace tavlora {

// From a message code to its handler. A body is a two-letter code, "~" and its fields; the code
// is compared without regard to case. Handlers are registered by the parts of the program that
// own what a message changes, so this folder knows none of them.
class Dispatcher {
public:
    // Receives the text after the code's "~".
    using Handler = std::function<void(QStringView fields)>;

    // Registers the handler of a code (any case); a second registration replaces the first.
    void setHandler(const QString &code, Handler handler);

    // Hands one received body to its handler. A body without "~" or with an unknown code is
    // ignored; returns whether a handler ran.
    bool ProcessMessage(const QString &body) const;

private:
    QHash<QString, Handler> m_handlers;
};

} // namespace tavlora
