#pragma once

#include "table/table_geometry.h"

#include <QSize>

namespace tavlora {

namespace FormDesign {
constexpr int MinWidth = 9400;
constexpr int MinHeight = 7500;
// The window's size at start where the screen has the room.
constexpr int Width = 14400;
constexpr int Height = 10800;
// The window width from which the side panel grows with the window.
constexpr int PanelGrowsFrom = Width * 3 / 2;
constexpr int TwipsPerPixel = Twips::PerDesignPixel;
constexpr int SurfaceLeft = 1920;
constexpr int SurfaceTop = 360;
// Between the surface, the docked log and the input line.
constexpr int Gap = 60;
// About five lines of the log.
constexpr int LogMinHeight = 1200;
} // namespace FormDesign

// The main window's layout in twips, as the resize handler computes it from the window size.
struct FormLayout {
    QSize window; // after snapping to the minimum
    // The side panel's width, where the surface starts.
    int panelWidth = FormDesign::SurfaceLeft;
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

    // What the window shows of all that. The surface keeps its top-left and its right margin and
    // is cut to the window; while docked it stops above the log and the input line, which stay in
    // view below it. It grows with the window in the table's proportions, and the log takes the
    // height left over (at least LogMinHeight); a window too wide for those proportions gives the
    // surface all the height it can spare.
    int surfaceShownWidth = 0;
    int surfaceShownHeight = 0;
    int logTop = 0;
    int logHeight = 0;
};

// The layout of a window of that size. A window is laid out as at least `minimum` (the design's
// smallest window unless the screen is smaller still, see fittedWindow).
// A wide panel is twice the design's width whatever the window.
FormLayout FormAResize(QSize windowTwips, bool chatDocked,
                       QSize minimum = QSize(FormDesign::MinWidth, FormDesign::MinHeight),
                       bool widePanel = false);

// The main window on a screen whose available area (without the window frame) is `room`, in
// pixels: the design size and the design's smallest size, both cut to the room, so the whole
// window, with its chat line, is on the screen however large the scale.
struct FittedWindow {
    QSize size;
    QSize minimum;
};
FittedWindow fittedWindow(QSize room);

} // namespace tavlora
