/*
 * Keeps a zone as one QVector whose entry 0 is never a card. The constructor and reset size it to
 * the clamped upper bound plus one, and contains rejects 0 and anything past the end. Each mutator
 * emits changed after altering the vector. Swapping an entry with itself, and setUpperBound to the
 * present size, return without a signal.
 */
#include "zone.h"

#include <algorithm>

namespace tavlora {

namespace {
// Clamps a requested bound: -3 becomes 0 (entry 0 only), and 500 becomes 121.
int bounded(int upperBound)
{
    return std::clamp(upperBound, 0, Zone::MaxUpperBound);
}
} // namespace

Zone::Zone(int upperBound, QObject *parent)
    : QObject(parent)
    , m_cards(bounded(upperBound) + 1)
{}

const CardRecord &Zone::operator[](qsizetype index) const
{
    // A shared empty record answers reads out of range, so callers always get a reference. Entry 0
    // comes from the vector itself.
    static const CardRecord empty;
    return index >= 0 && index < m_cards.size() ? m_cards[index] : empty;
}

bool Zone::set(qsizetype index, const CardRecord &card)
{
    if (!contains(index))
        return false;
    m_cards[index] = card;
    emit changed();
    return true;
}

bool Zone::modify(qsizetype index, const std::function<void(CardRecord &)> &change)
{
    if (!contains(index))
        return false;
    change(m_cards[index]);
    emit changed();
    return true;
}

bool Zone::append(const CardRecord &card)
{
    // Full at upperBound 121, so appending never takes the vector past 122 entries.
    if (full())
        return false;
    m_cards.append(card);
    emit changed();
    return true;
}

bool Zone::removeAt(qsizetype index)
{
    if (!contains(index))
        return false;
    m_cards.removeAt(index);
    emit changed();
    return true;
}

bool Zone::swap(qsizetype a, qsizetype b)
{
    if (!contains(a) || !contains(b))
        return false;
    if (a != b) {
        std::swap(m_cards[a], m_cards[b]);
        emit changed();
    }
    return true;
}

void Zone::setUpperBound(int upperBound)
{
    const qsizetype size = bounded(upperBound) + 1;
    if (size == m_cards.size())
        return;
    m_cards.resize(size);
    emit changed();
}

void Zone::reset(int upperBound)
{
    m_cards = QVector<CardRecord>(bounded(upperBound) + 1);
    emit changed();
}

void Zone::assign(const QVector<CardRecord> &cards)
{
    // Starts again from one empty entry 0 and takes at most 121 cards, so 130 given cards leave
    // upperBound 121.
    m_cards = QVector<CardRecord>(1);
    m_cards.append(cards.mid(0, MaxUpperBound));
    emit changed();
}

} // namespace tavlora
