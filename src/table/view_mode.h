#pragma once

#include <QString>

namespace tavlora {

// What the card viewer shows: one of this player's zones, the top of the draw pile (with how many
// cards were asked for), the graveyard the opponent sent, or nothing.
class ViewMode {
public:
    enum class Zone { None, Deck, TopOfDeck, Graveyard, Fusion, OpponentGraveyard };

    constexpr ViewMode() = default;
    // Any zone but the top of the pile, which needs its count.
    constexpr ViewMode(Zone zone)
        : m_zone(zone)
    {}
    static constexpr ViewMode topOfDeck(int count)
    {
        ViewMode mode(Zone::TopOfDeck);
        mode.m_count = count;
        return mode;
    }

    constexpr Zone zone() const { return m_zone; }
    // The cards asked for in the top-of-pile view; 0 in every other mode.
    constexpr int count() const { return m_count; }
    constexpr bool isNone() const { return m_zone == Zone::None; }
    // The whole pile or its top: a change of the pile rebuilds the viewer.
    constexpr bool showsPile() const { return m_zone == Zone::Deck || m_zone == Zone::TopOfDeck; }

    // The mode's short name ("deck", "ViewTop 3", "trash", "fusion", "OppTrash", empty for none)
    // and back; a name that is none of these reads as no mode.
    QString text() const;
    static ViewMode fromText(const QString &text);

    friend constexpr bool operator==(const ViewMode &, const ViewMode &) = default;

private:
    Zone m_zone = Zone::None;
    int m_count = 0;
};

} // namespace tavlora
