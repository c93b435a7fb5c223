#include "log_colors.h"

#include <algorithm>
#include <cmath>

namespace tavlora {

QColor LifePointColor(int lp)
{
    // halves round to even, as the default floating-point rounding mode does
    auto part = [](double v) { return std::clamp(int(std::nearbyint(v)), 0, 255); };
    if (lp == 4000)
        return QColor(255, 0, 255);
    if (lp < 4000)
        return QColor(255, 0, part(lp / 16.0));
    return QColor(part((8000 - lp) / 16.0), 0, 255);
}

} // namespace tavlora
