#pragma once

#include "table/table_play.h"
#include "table/table_state.h"

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <array>

namespace tavlora {

// One picture kept scaled to one pixel size, made again only when the picture or the size changes.
class ScaledPicture {
public:
    // The source at that size; adds one to `scalings` when it had to be scaled again.
    const QImage &at(const QImage &source, QSize size, int &scalings);
    bool isOf(const QImage &source) const { return m_sourceKey == source.cacheKey(); }
    void clear() { *this = ScaledPicture{}; }

private:
    qint64 m_sourceKey = 0;
    QImage m_scaled;
};

// A caption drawn once per text and pixel size: the text on a dark translucent tab.
class CaptionPicture {
public:
    const QImage &at(const QString &text, QSize size, const QFont &font, QColor ink);

private:
    QString m_text;
    QImage m_image;
};

// The play surface: the playfield picture stretched over the whole widget and every visible table
// slot painted at its twip geometry, the table's twips mapped onto the widget so that the
// playfield's width and height fill it (design size: 15 twips per pixel). A slot's change repaints
// only the pixels it covered before and after; a paint skips what cards above it hide, so its cost
// follows the repainted area, not the number of cards. Pictures and captions are drawn once per
// size, not on every paint.
class TableView : public QWidget {
    Q_OBJECT
public:
    // A view that only paints the table.
    explicit TableView(TableState &table, QWidget *parent = nullptr);
    // The play surface of a duel: also turns the mouse on the cards into the table's actions and
    // takes the drops of hand and viewer cards.
    explicit TableView(TablePlay &play, QWidget *parent = nullptr);

    void setWallpaper(const QImage &image);
    // Shows the table half a turn round (the client's cards at the bottom) or as it is. Places on
    // the table, and what the mouse does to them, stay the table's (TableTurn).
    void setTurned(bool turned);
    const TableTurn &turn() const { return m_turn; }
    const QImage &wallpaper() const { return m_wallpaper; }
    // Pixels per twip, across and down.
    double scaleX() const;
    double scaleY() const;
    QPoint toPixels(QPoint twips) const;
    // The twip of the screen's table (as shown, turned or not) a widget pixel shows (also outside
    // the widget, while a card is dragged off it).
    QPoint toTwips(QPoint pixels) const;
    // Exactly the pixels whose twip (toTwips) lies in the twip rectangle, so a card is painted
    // where a click finds it.
    QRect toPixels(const QRect &twips) const;
    // What a slot's change from one painted twip area to another makes the view repaint.
    QRegion repaintRegion(const QRect &oldArea, const QRect &newArea) const;
    // How many times a picture was scaled for painting (each picture once per size).
    int picturesScaled() const { return m_picturesScaled; }
    // The card the left button holds, or -1.
    int heldCard() const { return m_held; }
    bool nameScrolling() const { return m_scrollTimer.isActive(); }

signals:
    void tableMouseMoved(QPoint twips);
    // The right button was pressed on card n; its CardInPlay menu is prepared: pop it up here.
    void cardMenuRequested(int n, QPoint globalPos);
    // The right button was pressed on the empty surface (never while watching): the PlayField menu.
    void surfaceMenuRequested(QPoint globalPos);
    // A hand card's drag ("hand " + name) was dropped on the surface; face down with Shift held.
    void handCardDropped(const QString &name, bool faceDown);
    // A card dragged from the viewer ("view...") was dropped on the surface.
    void viewCardDropped(bool faceDown);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void onSlotChanged(int n);
    // Everything slot n paints, in the twips of the screen's table.
    QRect shownArea(int n) const;
    // Takes every slot's shown area afresh and repaints the whole surface.
    void showAllAfresh();
    // The pixels that painting a twip area can touch; empty for an empty area.
    QRect paintedPixels(const QRect &area) const;
    // A caption's pixels, moved inside the surface where the table's edge would cut it.
    QRect captionPixels(const QRect &twips, const QRect &slotPixels) const;
    void paintSlots(QPainter &painter, const QRegion &dirty);
    void scrollName();
    // Ends the name scrolling and shows the full name again.
    void stopScrolling();

    TableState &m_table;
    TablePlay *m_play = nullptr; // null for a view that only paints
    QImage m_wallpaper;
    ScaledPicture m_scaledWallpaper;
    std::array<ScaledPicture, TableGeometry::MaxTableNo + 1> m_scaledCards;
    std::array<CaptionPicture, TableGeometry::MaxTableNo + 1> m_nameCaptions;
    std::array<CaptionPicture, TableGeometry::MaxTableNo + 1> m_counterCaptions;
    // Where each slot was last painted, so that a change repaints that too.
    std::array<QRect, TableGeometry::MaxTableNo + 1> m_shownAreas{};
    TableTurn m_turn;
    int m_picturesScaled = 0;
    int m_held = -1;
    QTimer m_scrollTimer;
    int m_scrollCard = -1;
    QString m_scrollName;
    QString m_scrollText;
    int m_scrollStep = 0; // one character further each tick
};

} // namespace tavlora
