#include "table_view.h"

#include "table/field_actions.h"

#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace tavlora {

namespace {
constexpr double FieldWidth = TableGeometry::FieldWidth;
constexpr double FieldHeight = TableGeometry::FieldHeight;
// Pixel and twip edges meet exactly at some scales; this much (in twips) keeps both directions of
// the mapping on the same side of such an edge despite rounding in the division.
constexpr double EdgeSlack = 1e-6;
const QColor Felt(0x20, 0x50, 0x30);
const QColor NameInk(Qt::white);
const QColor CounterInk(0xFF, 0xE0, 0x70);
// A held card's caption moves on by one character this often.
constexpr int ScrollIntervalMs = 150;

// Each piece is drawn rectangle by rectangle of what shows of it, without a clip: plain copies
// where the picture is opaque, whatever lies around or under it.
void blit(QPainter &painter, const QRegion &shown, const QImage &image, QPoint origin)
{
    for (const QRect &r : shown)
        painter.drawImage(r, image, r.translated(-origin));
}

void fill(QPainter &painter, const QRegion &shown, const QColor &color)
{
    for (const QRect &r : shown)
        painter.fillRect(r, color);
}

// A pixel rectangle's edge, `width` pixels thick, inside it; only where it shows.
void paintFrame(QPainter &painter, const QRegion &shown, const QRect &r, int width,
                const QColor &color)
{
    width = std::min({width, r.width() / 2, r.height() / 2});
    if (width < 1)
        return;
    const QRect edges[] = {
        QRect(r.left(), r.top(), r.width(), width),
        QRect(r.left(), r.bottom() - width + 1, r.width(), width),
        QRect(r.left(), r.top() + width, width, r.height() - 2 * width),
        QRect(r.right() - width + 1, r.top() + width, width, r.height() - 2 * width),
    };
    for (const QRect &part : shown)
        for (const QRect &edge : edges)
            if (const QRect both = part & edge; !both.isEmpty())
                painter.fillRect(both, color);
}
} // namespace

const QImage &ScaledPicture::at(const QImage &source, QSize size, int &scalings)
{
    if (!isOf(source) || m_scaled.size() != size) {
        m_sourceKey = source.cacheKey();
        // An opaque picture is kept without alpha, so drawing it is a plain copy.
        m_scaled =
            source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
        ++scalings;
    }
    return m_scaled;
}

const QImage &CaptionPicture::at(const QString &text, QSize size, const QFont &font, QColor ink)
{
    if (m_text == text && m_image.size() == size)
        return m_image;
    m_text = text;
    m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
    QFont f = font;
    f.setPixelSize(std::max(8, size.height() / 2));
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(f);
    const int pad = std::max(2, size.height() / 5);
    const QString shown =
        p.fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, size.width() - 2 * pad));
    const int tab = std::min(size.width(), p.fontMetrics().horizontalAdvance(shown) + 2 * pad);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    const double radius = size.height() / 3.0;
    p.drawRoundedRect(QRectF(0, 0, tab, size.height()), radius, radius);
    p.setPen(ink);
    p.drawText(QRect(pad, 0, size.width() - pad, size.height()), Qt::AlignLeft | Qt::AlignVCenter,
               shown);
    return m_image;
}

TableView::TableView(TableState &table, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
{
    setObjectName(QStringLiteral("playsurface"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_table, &TableState::slotChanged, this,
            [this](int n, QRect, QRect) { onSlotChanged(n); });
    connect(&m_table, &TableState::zonesReset, this, &TableView::showAllAfresh);
    m_scrollTimer.setInterval(ScrollIntervalMs);
    connect(&m_scrollTimer, &QTimer::timeout, this, &TableView::scrollName);
}

TableView::TableView(TablePlay &play, QWidget *parent)
    : TableView(play.table, parent)
{
    m_play = &play;
    setAcceptDrops(true);
}

void TableView::setWallpaper(const QImage &image)
{
    m_wallpaper = image;
    update();
}

void TableView::setTurned(bool turned)
{
    if (m_turn.turned == turned)
        return;
    m_turn.turned = turned;
    showAllAfresh();
}

QRect TableView::shownArea(int n) const
{
    const TableSlot &s = m_table.slot(n);
    return s.areaAt(m_turn.shown(s.rect));
}

void TableView::showAllAfresh()
{
    for (int n = 0; n <= TableGeometry::MaxTableNo; ++n)
        m_shownAreas[size_t(n)] = shownArea(n);
    update();
}

double TableView::scaleX() const
{
    return std::max(1, width()) / FieldWidth;
}

double TableView::scaleY() const
{
    return std::max(1, height()) / FieldHeight;
}

QPoint TableView::toPixels(QPoint twips) const
{
    return QPoint(int(twips.x() * scaleX()), int(twips.y() * scaleY()));
}

QPoint TableView::toTwips(QPoint pixels) const
{
    return QPoint(int(std::floor(pixels.x() / scaleX() + EdgeSlack)),
                  int(std::floor(pixels.y() / scaleY() + EdgeSlack)));
}

QRect TableView::toPixels(const QRect &twips) const
{
    if (twips.isEmpty())
        return {};
    // Pixel p shows twip floor(p / s), so the first pixel of twip t is ceil(t * s).
    const auto first = [](int t, double s) { return int(std::ceil((t - EdgeSlack) * s)); };
    const double sx = scaleX();
    const double sy = scaleY();
    return QRect(QPoint(first(twips.left(), sx), first(twips.top(), sy)),
                 QPoint(first(twips.left() + twips.width(), sx) - 1,
                        first(twips.top() + twips.height(), sy) - 1));
}

QRect TableView::paintedPixels(const QRect &area) const
{
    const QRect pixels = toPixels(area);
    // A pixel of margin for the edges of pictures and captions.
    return pixels.isEmpty() ? QRect() : pixels.adjusted(-1, -1, 1, 1);
}

QRegion TableView::repaintRegion(const QRect &oldArea, const QRect &newArea) const
{
    // Two rectangles, not the one around both: a card that jumps across the table repaints where
    // it was and where it is, not everything between.
    return QRegion(paintedPixels(oldArea)) + paintedPixels(newArea);
}

QRect TableView::captionPixels(const QRect &twips, const QRect &slotPixels) const
{
    // The name caption of a card in the top row and the counter caption of one in the bottom row
    // reach past the table's edge; they are moved onto the card where that stays inside what the
    // slot paints, so no change leaves a copy behind.
    const QRect r = toPixels(twips);
    QRect moved = r;
    if (moved.top() < 0)
        moved.moveTop(0);
    if (moved.bottom() >= height())
        moved.moveBottom(height() - 1);
    return slotPixels.contains(moved) ? moved : r;
}

void TableView::onSlotChanged(int n)
{
    if (n <= 0 || n > TableGeometry::MaxTableNo)
        return; // the template is never painted
    if (!m_scaledCards[size_t(n)].isOf(m_table.slot(n).picture))
        m_scaledCards[size_t(n)].clear();
    QRect &painted = m_shownAreas[size_t(n)];
    const QRect now = shownArea(n);
    const QRegion changed = repaintRegion(painted, now);
    painted = now;
    if (!changed.isEmpty())
        update(changed);
}

void TableView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paintSlots(painter, event->region());
}

void TableView::paintSlots(QPainter &painter, const QRegion &dirty)
{
    // One card's move repaints a few card areas; with a full table most cards there lie under
    // others. Walking the stack from the top, each card keeps only what the cards above leave
    // showing, so buried cards and the wallpaper under cards are never painted.
    struct Piece {
        int n;
        QRect card;
        QRegion cardShown;
        QRect name;
        QRegion nameShown;
        QRect counter;
        QRegion counterShown;
    };
    std::array<int, TableGeometry::MaxTableNo + 1> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return m_table.slot(a).zOrder < m_table.slot(b).zOrder;
    });

    const QRect bounds = dirty.boundingRect();
    std::vector<Piece> pieces;
    QRegion covered;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int n = *it;
        if (n == 0)
            continue; // the template is never a card
        const TableSlot &s = m_table.slot(n);
        const QRect place = m_turn.shown(s.rect);
        const QRect area = paintedPixels(s.areaAt(place));
        if (!area.intersects(bounds))
            continue; // hidden, or outside what is repainted
        Piece p{n, toPixels(place), {}, {}, {}, {}, {}};
        const auto shown = [&](const QRect &r) { return (dirty & r) - covered; };
        p.cardShown = (dirty & p.card) - covered;
        if (s.nameVisible) {
            p.name = captionPixels(TableSlot::nameRectOf(place), area);
            p.nameShown = shown(p.name);
        }
        if (s.counterVisible) {
            p.counter = captionPixels(TableSlot::counterRectOf(place), area);
            p.counterShown = shown(p.counter);
        }
        covered += p.card & bounds;
        if (!p.cardShown.isEmpty() || !p.nameShown.isEmpty() || !p.counterShown.isEmpty())
            pieces.push_back(std::move(p));
        if ((dirty - covered).isEmpty())
            break;
    }

    const QRegion felt = dirty - covered;
    if (m_wallpaper.isNull())
        fill(painter, felt, Felt);
    else // the playfield stretched over the whole surface, like the table lattice
        blit(painter, felt, m_scaledWallpaper.at(m_wallpaper, size(), m_picturesScaled), {});

    const int border = std::max(1, int(std::lround(std::min(scaleX(), scaleY()) * 12)));
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        const TableSlot &s = m_table.slot(it->n);
        if (!it->cardShown.isEmpty()) {
            const QImage *picture =
                s.picture.isNull() ? nullptr
                                   : &m_scaledCards[size_t(it->n)].at(s.picture, it->card.size(),
                                                                      m_picturesScaled);
            if (!picture || picture->hasAlphaChannel())
                fill(painter, it->cardShown, s.backColor);
            if (picture)
                blit(painter, it->cardShown, *picture, it->card.topLeft());
            if (s.borderVisible) {
                paintFrame(painter, it->cardShown, it->card, border, s.borderColor);
                // A wide second ring inside the border: the opponent may know this face-down card.
                if (s.seenByOpponent)
                    paintFrame(painter, it->cardShown,
                               it->card.adjusted(border, border, -border, -border), 2 * border,
                               TableColors::seenByOpponent());
            }
        }
        if (!it->nameShown.isEmpty())
            blit(painter, it->nameShown,
                 m_nameCaptions[size_t(it->n)].at(s.nameCaption, it->name.size(), font(), NameInk),
                 it->name.topLeft());
        if (!it->counterShown.isEmpty())
            blit(painter, it->counterShown,
                 m_counterCaptions[size_t(it->n)].at(s.counterCaption, it->counter.size(), font(),
                                                     CounterInk),
                 it->counter.topLeft());
    }
}

bool TableView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_play) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int n = m_table.cardAt(toTwips(help->pos()), m_turn);
        if (n > 0)
            QToolTip::showText(help->globalPos(), m_table.TableCards()[n].name, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TableView::mousePressEvent(QMouseEvent *event)
{
    if (!m_play)
        return QWidget::mousePressEvent(event);
    stopScrolling();
    const QPoint globalPos = event->globalPosition().toPoint();
    const int n = m_table.cardAt(toTwips(event->position().toPoint()), m_turn);
    if (n < 1) {
        if (event->button() == Qt::RightButton && !m_play->watching())
            emit surfaceMenuRequested(globalPos);
        return;
    }
    pressCard(*m_play, n);
    if (event->button() == Qt::RightButton) {
        prepareCardInPlayMenu(*m_play, n);
        emit cardMenuRequested(n, globalPos);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // While the button is down Qt sends the moves to this widget even off its edge, so a card can
    // be dragged onto the hand list beside the surface.
    m_held = n;
    const QString text = scrollingName(*m_play, n);
    if (!text.isEmpty()) {
        m_scrollCard = n;
        m_scrollName = text.mid(1);
        m_scrollText = text;
        m_scrollStep = 0;
        m_scrollTimer.start();
    }
}

void TableView::mouseMoveEvent(QMouseEvent *event)
{
    stopScrolling();
    const QPoint twips = toTwips(event->position().toPoint());
    emit tableMouseMoved(twips);
    if (!m_play)
        return QWidget::mouseMoveEvent(event);
    if (event->buttons() & Qt::LeftButton) {
        const int n = m_held;
        if (n < 1)
            return; // pressed on the empty surface
        if (dragCard(*m_play, n, twips, m_turn))
            m_held = -1; // back in the hand
        else
            QToolTip::showText(event->globalPosition().toPoint(), m_table.TableCards()[n].name,
                               this);
        return;
    }
    const int n = m_table.cardAt(twips, m_turn);
    if (n > 0)
        hoverCard(*m_play, n);
    else
        hoverEmptyTable(*m_play);
}

void TableView::mouseReleaseEvent(QMouseEvent *event)
{
    stopScrolling();
    if (!m_play)
        return QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || m_held < 1)
        return;
    const int n = m_held;
    m_held = -1;
    QToolTip::hideText();
    releaseCard(*m_play, n);
}

void TableView::scrollName()
{
    // A message or an action that ended the hold ends the scrolling too.
    if (m_play && !m_table.cardHeld()) {
        stopScrolling();
        return;
    }
    const QString caption = scrolledCaption(m_scrollText, ++m_scrollStep);
    m_table.updateSlot(m_scrollCard, [&caption](TableSlot &s) { s.nameCaption = caption; });
}

void TableView::stopScrolling()
{
    if (!m_scrollTimer.isActive())
        return;
    m_scrollTimer.stop();
    m_table.updateSlot(m_scrollCard, [this](TableSlot &s) { s.nameCaption = m_scrollName; });
}

namespace {
// The texts the surface takes: a hand card's drag or a viewer card's.
bool isCardDrag(const QMimeData *mime)
{
    if (!mime || !mime->hasText())
        return false;
    const QString text = mime->text();
    return text.startsWith(u"hand ") || text.startsWith(u"view");
}
} // namespace

void TableView::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_play && isCardDrag(event->mimeData()))
        event->acceptProposedAction();
}

void TableView::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_play && isCardDrag(event->mimeData()))
        event->acceptProposedAction();
}

void TableView::dropEvent(QDropEvent *event)
{
    if (!m_play || !isCardDrag(event->mimeData()))
        return;
    const QString text = event->mimeData()->text();
    const bool faceDown = event->modifiers().testFlag(Qt::ShiftModifier);
    event->acceptProposedAction();
    if (text.startsWith(u"hand "))
        emit handCardDropped(text.mid(5), faceDown);
    else
        emit viewCardDropped(faceDown);
}

} // namespace tavlora
