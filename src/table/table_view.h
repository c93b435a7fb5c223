#pragma once

#include <QImage>
#include <QWidget>

namespace tavlora {

class TableState;

// The play surface: paints the wallpaper and every visible table slot at its twip geometry,
// scaled by one factor (15 twips per pixel at the design size, more pixels as the visible table
// grows).
class TableView : public QWidget {
    Q_OBJECT
public:
    explicit TableView(TableState &table, QWidget *parent = nullptr);

    void setWallpaper(const QImage &image);
    const QImage &wallpaper() const { return m_wallpaper; }
    // The height of the part of the surface that is not covered (by the docked log), in pixels.
    void setVisibleHeight(int pixels);
    // Pixels per twip.
    double scale() const;
    QPoint toPixels(QPoint twips) const;
    QPoint toTwips(QPoint pixels) const;

signals:
    void tableMouseMoved(QPoint twips);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRectF toPixels(const QRect &twips) const;

    TableState &m_table;
    QImage m_wallpaper;
    int m_visibleHeight = -1;
};

} // namespace tavlora
