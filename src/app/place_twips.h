#pragma once

#include "app/form_layout.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace tavlora {

// Places a control of the main window by its design numbers in twips.
inline void placeTwips(QWidget *widget, int left, int top, int width, int height)
{
    constexpr int k = FormDesign::TwipsPerPixel;
    int w = std::max(0, width / k);
    // a caption never gets cut off where the user's font is wider than the design's
    if (auto *label = qobject_cast<QLabel *>(widget))
        w = std::max(w, label->sizeHint().width());
    widget->setGeometry(left / k, top / k, w, std::max(0, height / k));
}

} // namespace tavlora
