/*
 * Holds the card zones (deck, hand, graveyard, fusion pile and table), the 4 by 7 zone grid of
 * table numbers and one slot per table number, emitting signals for the changes a view must
 * follow. Numbers run 0..MaxTableNo with 0 the template; ControlExists and cardAt see only slots
 * loaded through EnsureTableSlot. UnloadTableCard clears a slot but leaves its card record.
 */
#include "table_state.h"

namespace tavlora {

TableState::TableState(QObject *parent)
    : QObject(parent)
    , m_deck(TableGeometry::DeckUpperBound)
    , m_table(TableGeometry::TableUpperBound)
{
    connect(&m_hand, &Zone::changed, this, &TableState::handChanged);
    createEmptyZones();
}

// Records of the numbers in keep are copied out before the reset and put back after; grid cells
// holding a kept number survive, every other cell, a freed -1 included, becomes 0. Both signals
// fire even when nothing changed.
void TableState::createEmptyZones(const QList<int> &keep)
{
    std::vector<std::pair<int, CardRecord>> kept;
    for (const int n : keep)
        if (m_table.contains(n))
            kept.emplace_back(n, m_table[n]);
    m_deck.reset(TableGeometry::DeckUpperBound);
    m_hand.reset(0);
    m_grave.reset(0);
    m_fusion.reset(0);
    m_table.reset(TableGeometry::TableUpperBound);
    for (const auto &[n, card] : kept)
        m_table.set(n, card);
    for (auto &row : m_grid)
        for (qint16 &cell : row)
            if (!keep.contains(cell))
                cell = 0;
    emit zoneGridChanged();
    emit zonesReset();
}

qint16 TableState::ZoneGrid(int row, int column) const
{
    // Outside the grid reads as 0, which the free-cell test (below 1) takes as free.
    if (row < 0 || row >= TableGeometry::Rows || column < 0 || column >= TableGeometry::Columns)
        return 0;
    return m_grid[size_t(row)][size_t(column)];
}

void TableState::setZoneGrid(int row, int column, qint16 tableNo)
{
    if (row < 0 || row >= TableGeometry::Rows || column < 0 || column >= TableGeometry::Columns)
        return;
    qint16 &cell = m_grid[size_t(row)][size_t(column)];
    // Writing the value a cell already holds emits nothing.
    if (cell == tableNo)
        return;
    cell = tableNo;
    emit zoneGridChanged();
}

bool TableState::EnsureTableSlot(int n)
{
    // A slot already loaded is left as it is, so its place, size and picture survive a repeated
    // call; only a fresh load reports the change from an empty rect to its area.
    if (n < 0 || n > TableGeometry::MaxTableNo)
        return false;
    if (m_table.upperBound() < TableGeometry::TableUpperBound)
        m_table.setUpperBound(TableGeometry::TableUpperBound);
    TableSlot &s = m_slots[size_t(n)];
    if (!s.loaded) {
        s = TableSlot{};
        s.loaded = true;
        emit slotChanged(n, QRect(), s.area());
    }
    return true;
}

void TableState::UnloadTableCard(int n)
{
    if (n < 0 || n > TableGeometry::MaxTableNo)
        return;
    TableSlot &s = m_slots[size_t(n)];
    if (!s.loaded)
        return;
    // Viewers get the old area to repaint; the record in m_table stays.
    const QRect oldArea = s.area();
    s = TableSlot{};
    emit slotChanged(n, oldArea, QRect());
}

bool TableState::ControlExists(int n) const
{
    return n >= 0 && n <= TableGeometry::MaxTableNo && m_slots[size_t(n)].loaded;
}

bool TableState::markSeenByOpponent(int n)
{
    // True only the first time a face-down table card is marked; a face-up, missing or already
    // marked card gives false.
    if (!ControlExists(n) || !m_table.contains(n) || !m_table[n].faceDown ||
        m_slots[size_t(n)].seenByOpponent)
        return false;
    updateSlot(n, [](TableSlot &s) { s.seenByOpponent = true; });
    return true;
}

void TableState::bringToFront(int n)
{
    updateSlot(n, [this](TableSlot &s) { s.zOrder = ++m_topZ; });
}

int TableState::cardAt(QPoint twips, const TableTurn &turn) const
{
    int top = -1;
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n) { // 0 is the template, never a card
        const TableSlot &s = m_slots[size_t(n)];
        // On equal zOrder the higher number wins through >=; -1 comes back when no shown slot
        // covers the point.
        if (s.loaded && s.visible && turn.shown(s.rect).contains(twips) &&
            (top < 0 || s.zOrder >= m_slots[size_t(top)].zOrder))
            top = n;
    }
    return top;
}

void TableState::CompactDeck()
{
    QVector<CardRecord> live;
    QVector<CardRecord> used;
    const QVector<CardRecord> pile = m_deck.cards();
    live.reserve(pile.size());
    for (CardRecord card : pile) {
        if (isLiveCard(card)) {
            live.append(std::move(card));
        } else {
            card.name = CardNames::Drawn;
            used.append(std::move(card));
        }
    }
    // e.g. a pile [A, spent, B] becomes [A, B, Drawn] with m_cardsLeft 2: live cards keep their
    // order at the top.
    m_cardsLeft = qint16(live.size());
    live.append(used);
    m_deck.assign(live);
}

QStringList TableState::handRows() const
{
    QStringList rows;
    // Entry 0 is not listed; rows come from entry 1 on.
    for (qsizetype i = 1; i < m_hand.size(); ++i)
        rows.append(m_hand[i].name);
    return rows;
}

QString TableState::handCaption() const
{
    // The count shown is the hand's upper bound, not its size.
    return QStringLiteral("Your Hand (%1)").arg(m_hand.upperBound());
}

} // namespace tavlora
