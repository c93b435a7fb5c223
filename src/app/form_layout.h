#pragma once

#include "table/table_geometry.h"

#include <QSize>

namespace tavlora {

// The main window's layout in twips, as the resize handler computes it from the window size.
struct FormLayout {
    QSize window; // after snapping to the minimum
    int playsurfaceWidth = 0;
    int playsurfaceHeight = 0;
    int handHeight = 0;
    bool docked = true;
    // only meaningful while docked
    int chattextTop = 0;
    int chattextWidth = 0;
    int chatsendTop = 0;
    int chatsendLeft = 0;
    int chatTop = 0;
    int chatHeight = 0;
    int chatWidth = 0;
};

namespace FormDesign {
constexpr int MinWidth = 9400;
constexpr int MinHeight = 7500;
constexpr int TwipsPerPixel = Twips::PerDesignPixel;
} // namespace FormDesign

FormLayout FormAResize(QSize windowTwips, bool chatDocked);

} // namespace tavlora
