/*
 * Draws each seat's draw pile, graveyard and fusion deck as stacks, with their counts and the
 * hand's count, over the table's free area, and turns a left press on a stack into stackClicked.
 * Every size is set in twips relative to the free area's top left; blockTop puts a seat's block at
 * the top or the bottom, and toPixels scales it to the widget's current size. Painting, hit
 * testing and tooltips all use the same stackRect, so a stack is clicked or explained exactly
 * where it is drawn. The counts and pictures come from PileCounts, and the view repaints whenever
 * it signals changed.
 */
#include "pile_stacks_view.h"

#include "table/table_geometry.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace tavlora {

namespace {

// The block of one seat, in twips from the free area's top left: a caption row over the three
// stacks side by side, each stack the top card with two cards peeking out below it, and the
// hand's count under them.
constexpr int Margin = 10;
constexpr int StackDepth = 25; // how far each card below the top one peeks out
// Room for the top card, its two peeking cards and a 10-twip gap to the next column, so a cell is
// CardWidth + 60 twips wide.
constexpr int CellWidth = TableGeometry::CardWidth + 2 * StackDepth + 10;
constexpr int CaptionHeight = TableGeometry::LabelHeight;
// The hand tab starts below the caption row, the card, both peeks (2 × 25) and a 40-twip gap.
constexpr int HandTop = CaptionHeight + TableGeometry::CardHeight + 2 * StackDepth + 40;
constexpr int HandHeight = 300;
constexpr int BlockHeight = HandTop + HandHeight;
// Each block keeps this far from the free area's outer edge, top or bottom.
constexpr int EdgeGap = 150;

// The order in which stacks are painted and hit-tested; stackAt returns the first match.
constexpr Pile Piles[] = {Pile::Deck, Pile::Graveyard, Pile::Fusion};

int column(Pile pile)
{
    switch (pile) {
    case Pile::Deck:
        return 0;
    case Pile::Graveyard:
        return 1;
    case Pile::Fusion:
        return 2;
    }
    // Reached only for a value outside the enumeration.
    return 0;
}

QString caption(Pile pile)
{
    switch (pile) {
    case Pile::Deck:
        return QStringLiteral("Deck");
    case Pile::Graveyard:
        return QStringLiteral("Graveyard");
    case Pile::Fusion:
        return QStringLiteral("Fusion");
    }
    return {};
}

// Text on a dark translucent tab, so it reads on any playfield and card.
void drawTab(QPainter &painter, const QRectF &box, const QString &text, const QFont &font)
{
    QPainterPath tab;
    const qreal radius = box.height() / 5;
    tab.addRoundedRect(box, radius, radius);
    painter.fillPath(tab, QColor(0, 0, 0, 170));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

QFont fontOfHeight(const QFont &base, qreal pixels, bool bold)
{
    QFont font = base;
    // The pixel size never drops below 6, so a shrunken widget still gets a legible, positive font
    // size.
    font.setPixelSize(std::max(6, qRound(pixels)));
    font.setBold(bold);
    return font;
}

} // namespace

PileStacksView::PileStacksView(const PileCounts &piles, QWidget *parent)
    : QWidget(parent)
    , m_piles(piles)
{
    setObjectName(QStringLiteral("pilestacks"));
    // Only the stacks are this view's: clicks, menus and drops beside them reach the surface.
    setAcceptDrops(false);
    // qOverload picks the argument-free QWidget::update, which repaints the whole widget.
    connect(&piles, &PileCounts::changed, this, qOverload<>(&QWidget::update));
}

void PileStacksView::setHostAtBottom(bool hostAtBottom)
{
    // An unchanged setting skips the repaint.
    if (m_hostAtBottom == hostAtBottom)
        return;
    m_hostAtBottom = hostAtBottom;
    update();
}

QRectF PileStacksView::toPixels(const QRectF &twips) const
{
    // Each axis scales on its own, so the layout stretches with the widget's shape: at 275 px
    // wide, sx = 275 / 2750 = 0.1, and a 25-twip peek becomes 2.5 px.
    const qreal sx = qreal(width()) / FreeArea.width();
    const qreal sy = qreal(height()) / FreeArea.height();
    return {twips.x() * sx, twips.y() * sy, twips.width() * sx, twips.height() * sy};
}

int PileStacksView::blockTop(Seat seat) const
{
    // A seat goes to the bottom when it is the host and the host is at the bottom, or when it is
    // the client and the table is turned; the other seat's block keeps EdgeGap from the top.
    const bool bottom = (seat == Seat::Host) == m_hostAtBottom;
    return bottom ? FreeArea.height() - EdgeGap - BlockHeight : EdgeGap;
}

QRect PileStacksView::stackRect(Seat seat, Pile pile) const
{
    // Only the top card counts, so the peeking cards below it are outside the rectangle and
    // outside stackAt.
    const QRectF card(Margin + column(pile) * CellWidth, blockTop(seat) + CaptionHeight,
                      TableGeometry::CardWidth, TableGeometry::CardHeight);
    return toPixels(card).toAlignedRect();
}

QRect PileStacksView::handRect(Seat seat) const
{
    // Spans the three cells, less the last cell's trailing 10-twip gap.
    return toPixels(QRectF(Margin, blockTop(seat) + HandTop, 3 * CellWidth - 10, HandHeight))
        .toAlignedRect();
}

std::optional<std::pair<Seat, Pile>> PileStacksView::stackAt(QPoint pos) const
{
    for (const Seat seat : {Seat::Host, Seat::Client})
        for (const Pile pile : Piles)
            if (stackRect(seat, pile).contains(pos))
                return std::pair{seat, pile};
    return {};
}

QString PileStacksView::countText(std::optional<int> count)
{
    // A known 0 shows as "0", and only an unknown count shows as "?".
    return count ? QString::number(*count) : QStringLiteral("?");
}

QString PileStacksView::toolTipText(Pile pile, std::optional<int> count)
{
    QString name;
    switch (pile) {
    case Pile::Deck:
        name = QStringLiteral("Draw pile");
        break;
    case Pile::Graveyard:
        name = QStringLiteral("Graveyard");
        break;
    case Pile::Fusion:
        name = QStringLiteral("Fusion deck");
        break;
    }
    if (!count)
        return name + QStringLiteral(": not known yet");
    // One card gives "1 card", 34 gives "34 cards".
    return name + QStringLiteral(": %1 card%2").arg(*count).arg(*count == 1 ? "" : "s");
}

void PileStacksView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Seat seat : {Seat::Host, Seat::Client}) {
        for (const Pile pile : Piles)
            paintStack(painter, seat, pile);
        const QRectF hand = handRect(seat);
        const QString text = QStringLiteral("Hand: ") + countText(m_piles.seat(seat).hand);
        const QFont font = fontOfHeight(this->font(), hand.height() * 0.7, true);
        // Padding as wide as the tab is high; the width is capped at the hand area's width.
        const qreal width = QFontMetricsF(font).horizontalAdvance(text) + hand.height();
        drawTab(painter,
                QRectF(hand.left(), hand.top(), std::min(width, hand.width()), hand.height()), text,
                font);
    }
}

void PileStacksView::paintStack(QPainter &painter, Seat seat, Pile pile) const
{
    const SeatPiles &piles = m_piles.seat(seat);
    const std::optional<int> count = piles.count(pile);
    const QRectF card = stackRect(seat, pile);
    // The peek offset in pixels, which can differ between x and y when the widget is not to scale.
    const QRectF depth = toPixels(QRectF(0, 0, StackDepth, StackDepth));

    // The caption tab takes 90% of the caption row, leaving a gap above the card.
    const QRectF captionBox = toPixels(QRectF(Margin + column(pile) * CellWidth, blockTop(seat),
                                              TableGeometry::CardWidth, CaptionHeight * 0.9));
    drawTab(painter, captionBox, caption(pile),
            fontOfHeight(font(), captionBox.height() * 0.65, false));

    // True only for a known zero; an unknown count is drawn as a full stack.
    if (count == 0) {
        // An empty pile: its place only.
        painter.setPen(QPen(QColor(255, 255, 255, 160), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(card.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        const QImage back = m_piles.backPicture();
        // The graveyard shows its top card face up, and every other pile shows the back; a null
        // picture falls through to the grey placeholder below.
        const QImage &top = pile == Pile::Graveyard ? piles.graveTopPicture : back;
        const auto drawCard = [&](const QRectF &at, const QImage &picture) {
            if (picture.isNull()) {
                painter.setPen(QColor(255, 255, 255, 200));
                painter.setBrush(QColor(60, 60, 60));
                painter.drawRect(at.adjusted(0.5, 0.5, -0.5, -0.5));
            } else {
                painter.drawImage(at, picture);
            }
        };
        // The cards below peek out at the lower right; one card alone has none below it.
        const int below = count == 1 ? 0 : 2;
        // Drawn farthest first, so each nearer card and then the top card cover the ones below.
        for (int i = below; i >= 1; --i)
            drawCard(card.translated(depth.width() * i, depth.height() * i), back);
        drawCard(card, top);
    }

    // The count's font is 20% of the card's height and its tab 28%, centred on the card.
    const QFont countFont = fontOfHeight(font(), card.height() * 0.2, true);
    const QString text = countText(count);
    const qreal tabWidth = QFontMetricsF(countFont).horizontalAdvance(text) + card.height() * 0.12;
    const qreal tabHeight = card.height() * 0.28;
    drawTab(painter,
            QRectF(card.center().x() - tabWidth / 2, card.center().y() - tabHeight / 2, tabWidth,
                   tabHeight),
            text, countFont);
}

void PileStacksView::mousePressEvent(QMouseEvent *event)
{
    const auto stack = stackAt(event->position().toPoint());
    if (!stack || event->button() != Qt::LeftButton) {
        // An ignored press travels on to the parent widget.
        event->ignore(); // the surface's own
        return;
    }
    emit stackClicked(stack->first, stack->second);
}

bool PileStacksView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // Beside the stacks the surface answers.
        if (const auto stack = stackAt(help->pos())) {
            const auto [seat, pile] = *stack;
            // Passing the stack's rectangle hides the tooltip once the cursor leaves that stack.
            QToolTip::showText(help->globalPos(), toolTipText(pile, m_piles.seat(seat).count(pile)),
                               this, stackRect(seat, pile));
            return true;
        }
    }
    // Other events, and tooltip events away from the stacks, get the base handling.
    return QWidget::event(event);
}

} // namespace tavlora
