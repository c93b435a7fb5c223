#include "table_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tavlora {

namespace {
// The part of the table that cards can reach, in twips.
constexpr double TableWidth = 7815.0;
constexpr double TableHeight = 6380.0;
constexpr double PlayfieldWidth = 10060.0;
constexpr double DesignScale = 1.0 / Twips::PerDesignPixel;
// Pixel and twip edges meet exactly at some scales; this much (in twips) keeps both directions of
// the mapping on the same side of such an edge despite rounding in the division.
constexpr double EdgeSlack = 1e-6;
} // namespace

const QImage &ScaledPicture::at(const QImage &source, QSize size, int &scalings)
{
    if (!isOf(source) || m_scaled.size() != size) {
        m_sourceKey = source.cacheKey();
        m_scaled = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ++scalings;
    }
    return m_scaled;
}

TableView::TableView(TableState &table, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
{
    setObjectName(QStringLiteral("playsurface"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_table, &TableState::slotChanged, this, &TableView::onSlotChanged);
    connect(&m_table, &TableState::zonesReset, this, [this] { update(); });
}

TableView::TableView(TablePlay &play, QWidget *parent)
    : TableView(play.table, parent)
{
    m_play = &play;
}

void TableView::setWallpaper(const QImage &image)
{
    m_wallpaper = image;
    update();
}

void TableView::setVisibleHeight(int pixels)
{
    m_visibleHeight = pixels;
    update();
}

double TableView::scale() const
{
    const int visibleWidth = std::max(1, width());
    const int visibleHeight = m_visibleHeight >= 0 ? m_visibleHeight : height();
    const double fit = std::min(visibleWidth / TableWidth, visibleHeight / TableHeight);
    return std::max(DesignScale, fit);
}

QPoint TableView::toPixels(QPoint twips) const
{
    const double s = scale();
    return QPoint(int(twips.x() * s), int(twips.y() * s));
}

QPoint TableView::toTwips(QPoint pixels) const
{
    const double s = scale();
    return QPoint(int(std::floor(pixels.x() / s + EdgeSlack)),
                  int(std::floor(pixels.y() / s + EdgeSlack)));
}

QRect TableView::toPixels(const QRect &twips) const
{
    if (twips.isEmpty())
        return {};
    // Pixel p shows twip floor(p / s), so the first pixel of twip t is ceil(t * s).
    const double s = scale();
    const auto first = [s](int t) { return int(std::ceil((t - EdgeSlack) * s)); };
    return QRect(
        QPoint(first(twips.left()), first(twips.top())),
        QPoint(first(twips.left() + twips.width()) - 1, first(twips.top() + twips.height()) - 1));
}

QRect TableView::paintedPixels(const QRect &area) const
{
    const QRect pixels = toPixels(area);
    // A pixel of margin for the pen and the text edges.
    return pixels.isEmpty() ? QRect() : pixels.adjusted(-1, -1, 1, 1);
}

void TableView::onSlotChanged(int n, QRect oldArea, QRect newArea)
{
    if (n == 0)
        return; // the template is never painted
    if (!m_scaledCards[size_t(n)].isOf(m_table.slot(n).picture))
        m_scaledCards[size_t(n)].clear();
    const QRect changed = paintedPixels(oldArea | newArea);
    if (!changed.isEmpty())
        update(changed);
}

void TableView::paintEvent(QPaintEvent *event)
{
    const QRect dirty = event->rect();
    QPainter painter(this);
    painter.fillRect(dirty, QColor(0x20, 0x50, 0x30));
    if (!m_wallpaper.isNull()) {
        // The playfield covers the table at its smallest laid-out size, in table coordinates,
        // so its zones stay under the cards at every scale.
        const QRect field = toPixels(QRect(0, 0, int(PlayfieldWidth), int(TableHeight)));
        if (field.intersects(dirty))
            painter.drawImage(field.topLeft(),
                              m_scaledWallpaper.at(m_wallpaper, field.size(), m_picturesScaled));
    }

    std::array<int, TableGeometry::MaxTableNo + 1> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return m_table.slot(a).zOrder < m_table.slot(b).zOrder;
    });

    QFont font = painter.font();
    font.setPixelSize(std::max(9, int(170 * scale())));
    painter.setFont(font);
    for (int n : order) {
        if (n == 0)
            continue; // the template is never a card
        const TableSlot &s = m_table.slot(n);
        if (!paintedPixels(s.area()).intersects(dirty))
            continue; // hidden, or outside what is repainted
        const QRect r = toPixels(s.rect);
        painter.fillRect(r, s.backColor);
        if (!s.picture.isNull())
            painter.drawImage(r.topLeft(),
                              m_scaledCards[size_t(n)].at(s.picture, r.size(), m_picturesScaled));
        if (s.borderVisible) {
            painter.setPen(QPen(s.borderColor, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
        painter.setPen(Qt::white);
        if (s.nameVisible)
            painter.drawText(toPixels(s.nameRect()), Qt::AlignLeft | Qt::AlignVCenter,
                             s.nameCaption);
        if (s.counterVisible)
            painter.drawText(toPixels(s.counterRect()), Qt::AlignLeft | Qt::AlignVCenter,
                             s.counterCaption);
    }
}

void TableView::mouseMoveEvent(QMouseEvent *event)
{
    emit tableMouseMoved(toTwips(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

} // namespace tavlora
