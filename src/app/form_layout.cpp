#include "form_layout.h"

#include <algorithm>

namespace tavlora {

FittedWindow fittedWindow(QSize room)
{
    using namespace FormDesign;
    const QSize design(Width / TwipsPerPixel, Height / TwipsPerPixel);
    const QSize smallest(MinWidth / TwipsPerPixel, MinHeight / TwipsPerPixel);
    const QSize cut = room.expandedTo(QSize(1, 1));
    return {design.boundedTo(cut), smallest.boundedTo(cut)};
}

FormLayout FormAResize(QSize windowTwips, bool chatDocked, QSize minimum, bool widePanel)
{
    FormLayout l;
    int w = windowTwips.width();
    int h = windowTwips.height();
    if (w < minimum.width())
        w = minimum.width();
    if (h < minimum.height())
        h = minimum.height();
    l.window = QSize(w, h);
    // The side panel keeps its design width up to a large screen's window, one and a half times
    // the design's, and then grows with the window, up to twice as wide.
    using FormDesign::SurfaceLeft;
    l.panelWidth = widePanel ? 2 * SurfaceLeft
                             : std::clamp(w * SurfaceLeft / FormDesign::PanelGrowsFrom, SurfaceLeft,
                                          2 * SurfaceLeft);
    // What lies beside the surface: the panel and the right margin.
    const int beside = l.panelWidth + 140;
    l.playsurfaceWidth = w - beside;
    l.playsurfaceHeight = h - 2000;
    if (l.playsurfaceWidth <= 10060)
        l.playsurfaceWidth = 10060;
    l.handHeight = h - 7000;
    if (l.playsurfaceHeight <= 6380)
        l.playsurfaceHeight = 6380;
    l.docked = chatDocked;
    // The surface's minimum reaches past the right edge of a narrow window.
    l.surfaceShownWidth = std::min(l.playsurfaceWidth, w - beside);
    if (!chatDocked) {
        l.playsurfaceHeight = h - 1100;
        l.surfaceShownHeight = l.playsurfaceHeight;
        return l;
    }
    l.chattextTop = h - 1100;
    l.chattextWidth = w - beside - 770;
    l.chatsendTop = h - 1100;
    l.chatsendLeft = w - 880;
    l.chatTop = l.playsurfaceHeight + 300;
    l.chatHeight = h - 7800;
    l.chatWidth = w - beside;

    // The surface and the log share what lies between the phase labels and the input line.
    using namespace FormDesign;
    const int room = l.chattextTop - Gap - SurfaceTop;
    const int inProportion =
        l.surfaceShownWidth * TableGeometry::FieldHeight / TableGeometry::FieldWidth;
    l.surfaceShownHeight =
        std::max(0, std::min({l.playsurfaceHeight, inProportion, room - Gap - LogMinHeight}));
    l.logTop = SurfaceTop + l.surfaceShownHeight + Gap;
    l.logHeight = l.chattextTop - Gap - l.logTop;
    return l;
}

} // namespace tavlora
