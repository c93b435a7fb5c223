#include "table_view.h"

#include "table/table_state.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace tavlora {

namespace {
// The part of the table that cards can reach, in twips.
constexpr double TableWidth = 7815.0;
constexpr double TableHeight = 6380.0;
constexpr double PlayfieldWidth = 10060.0;
constexpr double DesignScale = 1.0 / 15.0;
} // namespace

TableView::TableView(TableState &table, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
{
    setObjectName(QStringLiteral("playsurface"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_table, &TableState::slotChanged, this, [this] { update(); });
    connect(&m_table, &TableState::zonesReset, this, [this] { update(); });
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
    return QPoint(int(pixels.x() / s), int(pixels.y() / s));
}

QRectF TableView::toPixels(const QRect &twips) const
{
    const double s = scale();
    return QRectF(twips.x() * s, twips.y() * s, twips.width() * s, twips.height() * s);
}

void TableView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), QColor(0x20, 0x50, 0x30));
    if (!m_wallpaper.isNull()) {
        // The playfield covers the table at its smallest laid-out size, in table coordinates,
        // so its zones stay under the cards at every scale.
        painter.drawImage(toPixels(QRect(0, 0, int(PlayfieldWidth), int(TableHeight))),
                          m_wallpaper);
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
        if (!s.loaded || !s.visible)
            continue;
        const QRectF r = toPixels(s.rect);
        painter.fillRect(r, s.backColor);
        if (!s.picture.isNull())
            painter.drawImage(r, s.picture);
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
