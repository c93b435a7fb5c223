#include "table_state.h"

#include "table/random_source.h"

namespace tavlora {

int RandomBetween(RandomSource &random, int low, int high)
{
    const int lower = std::max(low, 1);
    if (high <= lower)
        return lower;
    return random.uniform(lower, high);
}

TableState::TableState(QObject *parent)
    : QObject(parent)
{
    createEmptyZones();
}

void TableState::createEmptyZones()
{
    DeckCards = QVector<CardRecord>(TableGeometry::DeckUpperBound + 1);
    HandCards = QVector<CardRecord>(1);
    GraveCards = QVector<CardRecord>(1);
    FusionCards = QVector<CardRecord>(1);
    TableCards = QVector<CardRecord>(TableGeometry::TableUpperBound + 1);
    for (auto &row : ZoneGrid)
        row.fill(0);
    emit zonesReset();
}

bool TableState::EnsureTableSlot(int n)
{
    if (n < 0 || n > TableGeometry::MaxTableNo)
        return false;
    if (TableCards.size() < TableGeometry::TableUpperBound + 1)
        TableCards.resize(TableGeometry::TableUpperBound + 1);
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
    const QRect oldArea = s.area();
    s = TableSlot{};
    emit slotChanged(n, oldArea, QRect());
}

bool TableState::ControlExists(int n) const
{
    return n >= 0 && n <= TableGeometry::MaxTableNo && m_slots[size_t(n)].loaded;
}

void TableState::bringToFront(int n)
{
    updateSlot(n, [this](TableSlot &s) { s.zOrder = ++m_topZ; });
}

int TableState::cardAt(QPoint twips) const
{
    int top = -1;
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n) { // 0 is the template, never a card
        const TableSlot &s = m_slots[size_t(n)];
        if (s.loaded && s.visible && s.rect.contains(twips) &&
            (top < 0 || s.zOrder >= m_slots[size_t(top)].zOrder))
            top = n;
    }
    return top;
}

void TableState::CompactDeck()
{
    QVector<CardRecord> live;
    QVector<CardRecord> used;
    live.reserve(DeckCards.size());
    for (qsizetype i = 1; i < DeckCards.size(); ++i) {
        CardRecord card = DeckCards[i];
        if (!card.name.isEmpty() && !card.name.contains(CardNames::Drawn)) {
            live.append(std::move(card));
        } else {
            card.name = CardNames::Drawn;
            used.append(std::move(card));
        }
    }
    CardsLeft = qint16(live.size());
    qsizetype i = 1;
    for (CardRecord &card : live)
        DeckCards[i++] = std::move(card);
    for (CardRecord &card : used)
        DeckCards[i++] = std::move(card);
}

void TableState::setHandRows(const QStringList &rows)
{
    m_handRows = rows;
    emit handChanged();
}

QString TableState::handCaption() const
{
    return QStringLiteral("Your Hand (%1)").arg(m_handRows.size());
}

} // namespace tavlora
