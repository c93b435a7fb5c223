#pragma once

#include "cards/card_panel.h"
#include "cards/card_picture.h"
#include "cards/card_record.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavlora {

// A card shown large beside the pointer (`cardpreview`): its picture on top, its text below as
// the card panels write it. A frameless tool-tip window that takes neither focus nor the mouse,
// about 2.5 table cards wide at the table's scale (never narrower than MinWidth), kept inside the
// available area of the pointer's screen and never under the pointer.
class CardPreviewView : public QWidget {
    Q_OBJECT
public:
    static constexpr int MinWidth = 260;

    explicit CardPreviewView(const QString &programDir, QWidget *parent = nullptr);

    // Pixels per twip of the table the preview is sized after; the design scale when not set.
    void setScale(std::function<double()> pixelsPerTwip);

    void showCard(const CardRecord &card, QPoint globalPos);
    void hidePreview();

    // The card shown last and its text, as the card panel holds it.
    const CardRecord &card() const { return m_card; }
    const CardPanel &panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_programDir;
    std::function<double()> m_scale;
    CardPictureCache m_pictures;
    CardPanel m_panel;
    CardRecord m_card;
    QImage m_picture;
    QRect m_pictureRect;
    QRect m_textRect;
};

// Shows the card under a still pointer in a preview after a moment, and hides it as soon as the
// pointer leaves that card or the widget, a button is pressed (which also comes before any drag),
// a drag enters, the wheel turns or the window is deactivated. While it shows, the widget's own
// tool tip stays away. The widget answers "which card is under this point?" (its own
// coordinates) through cardAt; it only ever offers what this player may see.
class CardPreviewHover : public QObject {
    Q_OBJECT
public:
    using CardAt = std::function<std::optional<CardRecord>(QPoint)>;
    static constexpr int DefaultDelayMs = 500;

    // Watches area (a list's viewport, the play surface); it lives as long as area does.
    CardPreviewHover(QWidget *area, CardPreviewView &preview, CardAt cardAt);

    void setDelay(int ms) { m_timer.setInterval(ms); }
    // This hover's card shows in the preview.
    bool showing() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pointerAt(QPoint pos, QPoint globalPos);
    void showPending();
    void stop();

    QWidget *m_area;
    QPointer<CardPreviewView> m_preview;
    CardAt m_cardAt;
    QTimer m_timer;
    QPoint m_pos;
    QPoint m_globalPos;
    // The card this hover put in the preview, while it shows.
    std::optional<CardRecord> m_shown;
};

} // namespace tavlora
