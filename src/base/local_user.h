#pragma once

#include <QString>

namespace tavlora {

// The player at this program: the name the settings give and whether it was verified.
struct LocalUser {
    QString UserName;
    bool UserVerified = false;
};

} // namespace tavlora
