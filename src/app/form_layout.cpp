#include "form_layout.h"

namespace tavlora {

FormLayout FormAResize(QSize windowTwips, bool chatDocked)
{
    FormLayout l;
    int w = windowTwips.width();
    int h = windowTwips.height();
    if (w < FormDesign::MinWidth)
        w = FormDesign::MinWidth;
    if (h < FormDesign::MinHeight)
        h = FormDesign::MinHeight;
    l.window = QSize(w, h);
    l.playsurfaceWidth = w - 2060;
    l.playsurfaceHeight = h - 2000;
    if (l.playsurfaceWidth <= 10060)
        l.playsurfaceWidth = 10060;
    l.handHeight = h - 7000;
    if (l.playsurfaceHeight <= 6380)
        l.playsurfaceHeight = 6380;
    l.docked = chatDocked;
    if (!chatDocked) {
        l.playsurfaceHeight = h - 1100;
        return l;
    }
    l.chattextTop = h - 1100;
    l.chattextWidth = w - 2830;
    l.chatsendTop = h - 1100;
    l.chatsendLeft = w - 880;
    l.chatTop = l.playsurfaceHeight + 300;
    l.chatHeight = h - 7800;
    l.chatWidth = w - 2060;
    return l;
}

} // namespace tavlora
