#pragma once

#include "table/pile_counts.h"

#include <QRect>
#include <QWidget>

#include <optional>

namespace tavlora {

// Each seat's draw pile, graveyard and fusion deck as stacks beside its half of the table, with
// their counts, and the hand's count under them: the pile's back for the draw pile and the fusion
// deck, the top card face up for the graveyard. It lies over the table surface's free area at
// the right (FreeArea, in table twips) and paints only the stacks and their captions; a click
// beside them goes on to the surface. It shows PileCounts and turns a click on a stack into
// stackClicked.
class PileStacksView : public QWidget {
    Q_OBJECT
public:
    // The part of the table the view covers, in table twips: right of the card zones.
    static constexpr QRect FreeArea{7250, 65, 2750, 6180};

    explicit PileStacksView(const PileCounts &piles, QWidget *parent = nullptr);

    // Which seat's stacks go into the lower half (the host's, unless the table is turned).
    void setHostAtBottom(bool hostAtBottom);
    bool hostAtBottom() const { return m_hostAtBottom; }

    // Where a seat's stack shows, in this widget's pixels (its top card).
    QRect stackRect(Seat seat, Pile pile) const;
    // Where a seat's hand count shows, in this widget's pixels.
    QRect handRect(Seat seat) const;
    // The stack under a point of this widget, if any.
    std::optional<std::pair<Seat, Pile>> stackAt(QPoint pos) const;
    // What a stack's tooltip and its count say: "Draw pile: 34 cards", "34"; "?" while unknown.
    static QString toolTipText(Pile pile, std::optional<int> count);
    static QString countText(std::optional<int> count);

signals:
    // The left button was pressed on a seat's stack.
    void stackClicked(Seat seat, Pile pile);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // A rectangle of the free area (twips relative to its top left) in this widget's pixels.
    QRectF toPixels(const QRectF &twips) const;
    // The top of a seat's block of stacks, in twips from the top of the free area.
    int blockTop(Seat seat) const;
    void paintStack(QPainter &painter, Seat seat, Pile pile) const;

    const PileCounts &m_piles;
    bool m_hostAtBottom = true;
};

} // namespace tavlora
