#pragma once

#include "cards/card_record.h"

#include <QObject>
#include <QVector>

#include <functional>

namespace tavlora {

// One zone of cards (draw pile, hand, graveyard, fusion deck, table) with the game's convention:
// entries 0..upperBound, entry 0 stays empty, the cards are entries 1..upperBound. No zone grows
// beyond MaxUpperBound, however many cards a peer or a file names. Every change is announced.
class Zone : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxUpperBound = 121;

    explicit Zone(int upperBound = 0, QObject *parent = nullptr);

    int upperBound() const { return int(m_cards.size()) - 1; }
    // Number of entries, entry 0 included (upperBound() + 1).
    qsizetype size() const { return m_cards.size(); }
    bool contains(qsizetype index) const { return index >= 1 && index < m_cards.size(); }
    // No card can be appended.
    bool full() const { return upperBound() >= MaxUpperBound; }
    // Entry i; an index outside 0..upperBound reads as an empty record.
    const CardRecord &operator[](qsizetype index) const;
    const CardRecord &at(qsizetype index) const { return (*this)[index]; }
    // Entries 1..upperBound.
    QVector<CardRecord> cards() const { return m_cards.mid(1); }

    // Replaces entry i (1..upperBound); false for any other index.
    bool set(qsizetype index, const CardRecord &card);
    // Changes entry i (1..upperBound) in place; false for any other index.
    bool modify(qsizetype index, const std::function<void(CardRecord &)> &change);
    // Adds a card after the last entry; false when the zone is full.
    bool append(const CardRecord &card);
    // Removes entry i (1..upperBound); the entries above it move down by one.
    bool removeAt(qsizetype index);
    // Exchanges two entries of 1..upperBound.
    bool swap(qsizetype a, qsizetype b);
    // Grows (with empty entries) or cuts the zone to this upper bound, within 0..MaxUpperBound.
    void setUpperBound(int upperBound);
    // Empties the zone and gives it this upper bound.
    void reset(int upperBound);
    // Replaces entries 1.. with these cards; extra cards beyond MaxUpperBound are dropped.
    void assign(const QVector<CardRecord> &cards);

signals:
    void changed();

private:
    QVector<CardRecord> m_cards;
};

// An entry that holds a card: named, and not one a drawn card left behind ("DRAWN").
inline bool isLiveCard(const CardRecord &card)
{
    return !card.name.isEmpty() && !card.name.contains(CardNames::Drawn);
}

// A card whose name and set this side holds: not a placeholder for one it was not told.
inline bool isKnownCard(const CardRecord &card)
{
    return !card.name.isEmpty() && card.name != CardNames::FaceDown &&
           card.name != CardNames::Back && card.name != CardNames::Bad;
}

} // namespace tavlora
