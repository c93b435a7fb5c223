#pragma once

#include "cards/card_picture.h"
#include "cards/card_record.h"
#include "table/table_geometry.h"
#include "table/table_turn.h"
#include "table/view_mode.h"
#include "table/zone.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

namespace tavlora {

// Colours the table controls use.
namespace TableColors {
inline QColor ownBorder()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
inline QColor opponentBorder()
{
    return QColor(0x00, 0x00, 0xFF);
}
// The ring inside the border of a face-down card the opponent may know.
inline QColor seenByOpponent()
{
    return QColor(0xFF, 0x80, 0x00);
}
} // namespace TableColors

// What the four controls of one table number show: the card picture box, the name caption above
// it, the border rectangle and the counter caption below it. Views paint exactly this.
struct TableSlot {
    bool loaded = false; // the four controls exist
    // cardstencil(n)
    bool visible = false;
    QRect rect{0, 0, TableGeometry::CardWidth, TableGeometry::CardHeight};
    QImage picture;
    QColor backColor{0xFF, 0xC0, 0x80};
    // Label5(n)
    QString nameCaption;
    bool nameVisible = false;
    // Shape1(n)
    bool borderVisible = false;
    QColor borderColor = TableColors::ownBorder();
    // The opponent may know this face-down card of this player's: it held the card or was told
    // its name. The border keeps a second ring while the card stays face down on the table.
    bool seenByOpponent = false;
    // Label4(n)
    QString counterCaption;
    bool counterVisible = false;
    // higher values are painted above lower ones
    int zOrder = 0;

    // The captions of a card shown at `card`: the name above it, the counters under it.
    static QRect nameRectOf(const QRect &card)
    {
        return {card.left(), card.top() - TableGeometry::NameLabelOffset, TableGeometry::CardWidth,
                TableGeometry::LabelHeight};
    }
    static QRect counterRectOf(const QRect &card)
    {
        return {card.left(), card.bottom() + 1, TableGeometry::CardWidth,
                TableGeometry::LabelHeight};
    }
    QRect nameRect() const { return nameRectOf(rect); }
    QRect counterRect() const { return counterRectOf(rect); }
    // Everything the slot paints, in twips, with the card shown at `card`: the card with its border
    // and the captions that show. Empty while the slot is unloaded or hidden.
    QRect areaAt(const QRect &card) const
    {
        if (!loaded || !visible)
            return {};
        QRect painted = card;
        if (nameVisible)
            painted |= nameRectOf(card);
        if (counterVisible)
            painted |= counterRectOf(card);
        return painted;
    }
    QRect area() const { return areaAt(rect); }
};

// One player's side of the duel: the zones, the table numbers' controls as data, the zone grid
// and the table globals. Zones keep the upper-bound convention of the game (see Zone); the hand
// list's rows are the names of the hand's cards, never kept beside them.
class TableState : public QObject {
    Q_OBJECT
public:
    explicit TableState(QObject *parent = nullptr);

    Zone &DeckCards() { return m_deck; }
    Zone &HandCards() { return m_hand; }
    Zone &GraveCards() { return m_grave; }
    Zone &FusionCards() { return m_fusion; }
    Zone &TableCards() { return m_table; }
    const Zone &DeckCards() const { return m_deck; }
    const Zone &HandCards() const { return m_hand; }
    const Zone &GraveCards() const { return m_grave; }
    const Zone &FusionCards() const { return m_fusion; }
    const Zone &TableCards() const { return m_table; }

    // The table number in the zone grid's cell; 0 outside the grid. A value below 1 is free.
    qint16 ZoneGrid(int row, int column) const;
    void setZoneGrid(int row, int column, qint16 tableNo);

    // The live cards of the draw pile, as CompactDeck counted them, less the draws since.
    qint16 cardsLeft() const { return m_cardsLeft; }
    void setCardsLeft(qint16 n) { m_cardsLeft = n; }

    // The half of the table numbers this player's cards had in the duel last begun on this
    // table (true: the client's), none before the first. A new duel tells the cards the ended
    // one left by it: Listen and Connect renumber the pile before the new duel begins.
    std::optional<bool> lastDuelClient() const { return m_lastDuelClient; }
    void setLastDuelClient(bool client) { m_lastDuelClient = client; }

    // What the card viewer is to show (see TableRequests::viewerRequested).
    const ViewMode &viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode) { m_viewMode = mode; }

    // Re-creates the zones empty, as at start-up and after a game reset. The table cards
    // numbered in keep stay: their records and the grid cells they hold.
    void createEmptyZones(const QList<int> &keep = {});

    // False when n is outside 0..120. Otherwise grows TableCards to upper bound 121, loads the
    // four controls of n where they are not loaded yet (new ones start invisible) and returns true.
    bool EnsureTableSlot(int n);
    // Unloads the four controls of n (0..120) and clears its picture. TableCards(n) stays.
    void UnloadTableCard(int n);
    bool ControlExists(int n) const;

    // Moves the live cards of the draw pile to entries 1..cardsLeft() in their order; every other
    // entry becomes "DRAWN".
    void CompactDeck();

    const TableSlot &slot(int n) const { return m_slots[size_t(n)]; }
    // Changes a loaded slot and tells the views what it covered before and after. Does nothing for
    // an unloaded or invalid number.
    template <typename Change> void updateSlot(int n, Change change)
    {
        if (!ControlExists(n))
            return;
        TableSlot &s = m_slots[size_t(n)];
        const QRect oldArea = s.area();
        change(s);
        emit slotChanged(n, oldArea, s.area());
    }
    // Marks this player's face-down card n as one the opponent may know (TableSlot::
    // seenByOpponent); true when it was not marked before. A face-up card needs no mark.
    bool markSeenByOpponent(int n);
    // Puts the controls of n above every other card.
    void bringToFront(int n);
    // The card under a point in twips of a screen that shows the table as `turn` says: the loaded,
    // visible card on top whose rectangle there holds the point (of equal stacking values the
    // higher number, as it is painted last), or -1.
    int cardAt(QPoint twips, const TableTurn &turn = {}) const;

    // A pressed card is held until the next mouse event, while its long name scrolls.
    bool cardHeld() const { return m_cardHeld; }
    void setCardHeld(bool held) { m_cardHeld = held; }

    // The table cards' pictures, composed once for each look.
    CardPictureCache &pictures() { return m_pictures; }

    // The hand list's rows: the names of the hand's cards, in order.
    QStringList handRows() const;
    QString handCaption() const;

signals:
    // The slot's painted area before and after the change, in twips (empty when nothing showed).
    void slotChanged(int n, QRect oldArea, QRect newArea);
    void zonesReset();
    void handChanged();
    void zoneGridChanged();

private:
    Zone m_deck;
    Zone m_hand;
    Zone m_grave;
    Zone m_fusion;
    Zone m_table;
    std::array<std::array<qint16, TableGeometry::Columns>, TableGeometry::Rows> m_grid{};
    std::array<TableSlot, TableGeometry::MaxTableNo + 1> m_slots{};
    int m_topZ = 0;
    qint16 m_cardsLeft = 0;
    bool m_cardHeld = false;
    std::optional<bool> m_lastDuelClient;
    ViewMode m_viewMode;
    CardPictureCache m_pictures;
};

} // namespace tavlora
