#pragma once

#include <QColor>

namespace tavlora {

namespace LogColors {
inline QColor game()
{
    return QColor(85, 0, 204);
}
inline QColor localUser()
{
    return QColor(0, 0, 255);
}
inline QColor opponent()
{
    return QColor(255, 0, 0);
}
inline QColor cardLink()
{
    return QColor(0, 80, 0);
}
inline QColor webLink()
{
    return QColor(0, 0, 255);
}
} // namespace LogColors

// The colour of a life-point number: pure red at 0 and below, magenta at 4000, pure blue at 8000
// and above (green always 0).
QColor LifePointColor(int lp);

} // namespace tavlora
