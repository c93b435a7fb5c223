#pragma once

#include <QString>
#include <QtGlobal>

namespace tavlora {

// The program's version text, from the project version the build defines (CMakeLists.txt is the
// one place it is written).
inline QString appVersion()
{
    return QStringLiteral("V" TAVLORA_VERSION);
}

// The protocol version exchanged at the handshake.
constexpr qint16 ProtocolVersion = 5;

} // namespace tavlora
