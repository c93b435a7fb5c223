#pragma once

#include "table/table_geometry.h"

#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace tavlora {

// How one screen shows the table: as it is (the host's cards in the bottom half) or turned half a
// turn, so that the client's cards lie at the bottom. The table's places stay what both programs
// send; only the screen maps them. A card in a zone is shown in the opposite zone, rows and columns
// mirrored: its centre goes to the opposite zone's centre (the columns are not evenly spaced, so
// the mirror runs from zone to zone), and a card between zones in proportion. A card beyond the
// zones (in the free strip on the right) keeps its side and is mirrored top to bottom only, and a
// card that would reach past the top or the bottom edge is shown at that edge.
struct TableTurn {
    bool turned = false;

    // The zones' right edge and their rows' mirror (a row's top plus the opposite row's bottom).
    static constexpr int ZonesRight = TableGeometry::ColumnLeft.back() + TableGeometry::CardWidth;
    static constexpr int ZonesDown =
        TableGeometry::RowTop.front() + TableGeometry::RowTop.back() + TableGeometry::CardHeight;

    // Where the screen shows a card that lies at `place` on the table.
    QRect shown(const QRect &place) const
    {
        if (!turned || place.isEmpty())
            return place;
        const int top = std::clamp(ZonesDown - place.top() - place.height(), 0,
                                   std::max(0, TableGeometry::FieldHeight - place.height()));
        return {mirroredLeft(place), top, place.width(), place.height()};
    }

    // The place on the table of a card the screen shows at `onScreen`: the reverse of `shown`
    // (to a twip; for a card the edge stopped, one of the places at that edge).
    QRect place(const QRect &onScreen) const
    {
        if (!turned || onScreen.isEmpty())
            return onScreen;
        return {mirroredLeft(onScreen), ZonesDown - onScreen.top() - onScreen.height(),
                onScreen.width(), onScreen.height()};
    }

private:
    // The mirror runs both ways: from column k's centre to column 6 - k's and back.
    static int mirroredLeft(const QRect &r)
    {
        // The strip on the right starts a margin's width past the zones.
        if (2 * r.left() + r.width() >= 2 * (ZonesRight + TableGeometry::ColumnLeft.front()))
            return r.left();
        constexpr auto &lefts = TableGeometry::ColumnLeft;
        constexpr int last = TableGeometry::Columns - 1;
        const auto centre = [](int column) {
            return lefts[size_t(column)] + TableGeometry::CardWidth / 2.0;
        };
        const double c = r.left() + r.width() / 2.0;
        double mirrored = centre(0) + centre(last) - c; // outside the outer centres
        for (int k = 0; k < last; ++k) {
            if (c >= centre(k) && c <= centre(k + 1)) {
                const double t = (c - centre(k)) / (centre(k + 1) - centre(k));
                mirrored = centre(last - k) + t * (centre(last - k - 1) - centre(last - k));
                break;
            }
        }
        return int(std::lround(mirrored - r.width() / 2.0));
    }
};

} // namespace tavlora
