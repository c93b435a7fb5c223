#pragma once

#include "table/table_play.h"
#include "table/table_state.h"

#include <QImage>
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

// The play surface: paints the wallpaper and every visible table slot at its twip geometry,
// scaled by one factor (15 twips per pixel at the design size, more pixels as the visible table
// grows). A slot's change repaints only the pixels it covered before and after, and pictures are
// scaled once per size, not on every paint.
class TableView : public QWidget {
    Q_OBJECT
public:
    // A view that only paints the table.
    explicit TableView(TableState &table, QWidget *parent = nullptr);
    // The play surface of a duel: also turns the mouse on the cards into the table's actions.
    explicit TableView(TablePlay &play, QWidget *parent = nullptr);

    void setWallpaper(const QImage &image);
    const QImage &wallpaper() const { return m_wallpaper; }
    // The height of the part of the surface that is not covered (by the docked log), in pixels.
    void setVisibleHeight(int pixels);
    // Pixels per twip.
    double scale() const;
    QPoint toPixels(QPoint twips) const;
    // The twip a widget pixel shows.
    QPoint toTwips(QPoint pixels) const;
    // Exactly the pixels whose twip (toTwips) lies in the twip rectangle, so a card is painted
    // where a click finds it.
    QRect toPixels(const QRect &twips) const;
    // How many times a picture was scaled for painting (each picture once per size).
    int picturesScaled() const { return m_picturesScaled; }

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
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void onSlotChanged(int n, QRect oldArea, QRect newArea);
    // The pixels that painting a twip area can touch; empty for an empty area.
    QRect paintedPixels(const QRect &area) const;

    TableState &m_table;
    TablePlay *m_play = nullptr; // null for a view that only paints
    QImage m_wallpaper;
    int m_visibleHeight = -1;
    ScaledPicture m_scaledWallpaper;
    std::array<ScaledPicture, TableGeometry::MaxTableNo + 1> m_scaledCards;
    int m_picturesScaled = 0;
};

} // namespace tavlora
