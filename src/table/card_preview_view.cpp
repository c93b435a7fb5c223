#include "card_preview_view.h"

#include "table/table_geometry.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace tavlora {

namespace {

constexpr double CardsWide = 2.5;
constexpr double DesignScale = 1.0 / Twips::PerDesignPixel;
// Between the pointer and the preview, so the preview never lies under it.
constexpr int PointerGap = 16;
constexpr int MinFontPixels = 12;
const QColor Edge(0x40, 0x40, 0x40);

// Beside the pointer, to its right where there is room and else to its left, level with it as
// far as the available area allows; inside that area in any case.
QPoint placeBeside(QSize size, QPoint pointer, const QRect &available)
{
    int x = pointer.x() + PointerGap;
    if (x + size.width() > available.right() + 1)
        x = pointer.x() - PointerGap - size.width();
    const auto inside = [](int at, int length, int first, int last) {
        return std::clamp(at, first, std::max(first, last + 1 - length));
    };
    return {inside(x, size.width(), available.left(), available.right()),
            inside(pointer.y() + PointerGap, size.height(), available.top(), available.bottom())};
}

} // namespace

CardPreviewView::CardPreviewView(const QString &programDir, QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowTransparentForInput)
    , m_programDir(programDir)
{
    setObjectName(QStringLiteral("cardpreview"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void CardPreviewView::setScale(std::function<double()> pixelsPerTwip)
{
    m_scale = std::move(pixelsPerTwip);
}

void CardPreviewView::showCard(const CardRecord &card, QPoint globalPos)
{
    m_card = card;
    const double scale = m_scale ? m_scale() : DesignScale;
    const int width =
        std::max(MinWidth, int(std::lround(CardsWide * TableGeometry::CardWidth * scale)));
    const int margin = std::max(4, width / 40);
    const int inner = width - 2 * margin;

    // The text grows with the preview, so it reads as well on a large table as on a small one.
    QFont font = this->font();
    font.setPixelSize(std::max(MinFontPixels, width / 20));
    QTextDocument &text = *m_panel.document();
    text.setDefaultFont(font);
    m_panel.clear();
    ShowCardInfo(card, m_panel);
    text.setTextWidth(inner);
    const int textHeight = int(std::ceil(text.size().height()));

    m_picture = m_pictures.compose(m_programDir, card, false, {});
    const QSize upright = CardPictureGeometry::Upright;
    int pictureHeight = m_picture.isNull() ? 0 : inner * upright.height() / upright.width();

    const QScreen *screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    // A long text on a small screen takes room from the picture first; past a third of the
    // picture the text is cut instead.
    const int room = available.height() - textHeight - 3 * margin;
    if (pictureHeight > room)
        pictureHeight = std::max(pictureHeight / 3, room);
    const int pictureWidth = pictureHeight * upright.width() / upright.height();
    m_pictureRect = QRect((width - pictureWidth) / 2, margin, pictureWidth, pictureHeight);
    const int height = std::min(available.height(), pictureHeight + textHeight + 3 * margin);
    m_textRect = QRect(margin, m_pictureRect.bottom() + 1 + margin, inner,
                       std::max(0, height - pictureHeight - 3 * margin));

    resize(width, height);
    move(placeBeside(size(), globalPos, available));
    show();
    raise();
    update();
}

void CardPreviewView::hidePreview()
{
    hide();
}

void CardPreviewView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_panel.backgroundColor());
    painter.setPen(Edge);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_picture.isNull() && !m_pictureRect.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(m_pictureRect, m_picture);
    }
    painter.translate(m_textRect.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, m_textRect.width(), m_textRect.height());
    painter.setClipRect(context.clip);
    m_panel.document()->documentLayout()->draw(&painter, context);
}

CardPreviewHover::CardPreviewHover(QWidget *area, CardPreviewView &preview, CardAt cardAt)
    : QObject(area)
    , m_area(area)
    , m_preview(&preview)
    , m_cardAt(std::move(cardAt))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(DefaultDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &CardPreviewHover::showPending);
    // Moves without a button reach the filter only while the widget tracks the mouse.
    area->setMouseTracking(true);
    area->installEventFilter(this);
}

bool CardPreviewHover::showing() const
{
    return m_shown && m_preview && m_preview->isVisible();
}

bool CardPreviewHover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_area)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (move->buttons() == Qt::NoButton)
            pointerAt(move->position().toPoint(), move->globalPosition().toPoint());
        else
            stop(); // a drag
        break;
    }
    case QEvent::ToolTip:
        // The preview already shows what the widget's tool tip would name.
        return showing();
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::WindowDeactivate:
        stop();
        break;
    default:
        break;
    }
    return false;
}

void CardPreviewHover::pointerAt(QPoint pos, QPoint globalPos)
{
    m_pos = pos;
    m_globalPos = globalPos;
    const std::optional<CardRecord> card = m_cardAt(pos);
    if (showing() && card == m_shown)
        return; // still on the card shown
    stop();
    // Every move starts the wait anew: the preview comes once the pointer rests.
    if (card)
        m_timer.start();
}

void CardPreviewHover::showPending()
{
    if (!m_preview || !m_area->isVisible())
        return;
    // Asked again: the card under the pointer may have moved or turned over meanwhile.
    const std::optional<CardRecord> card = m_cardAt(m_pos);
    if (!card)
        return;
    QToolTip::hideText();
    m_preview->showCard(*card, m_globalPos);
    m_shown = card;
}

void CardPreviewHover::stop()
{
    m_timer.stop();
    if (showing())
        m_preview->hidePreview();
    m_shown.reset();
}

} // namespace tavlora
