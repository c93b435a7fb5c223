/*
 * Converts a ViewMode to and from its short name. The top-of-pile mode is written as its name, a
 * space and the count. Every other zone takes a fixed name from zoneNames, and fromText reverses
 * both.
 */
#include "table/view_mode.h"

#include "textio/file_util.h"

#include <array>
#include <utility>

namespace tavlora {

namespace {

const QString TopOfDeckName = QStringLiteral("ViewTop");

const std::array<std::pair<ViewMode::Zone, QString>, 4> zoneNames{{
    {ViewMode::Zone::Deck, QStringLiteral("deck")},
    {ViewMode::Zone::Graveyard, QStringLiteral("trash")},
    {ViewMode::Zone::Fusion, QStringLiteral("fusion")},
    {ViewMode::Zone::OpponentGraveyard, QStringLiteral("OppTrash")},
}};

} // namespace

QString ViewMode::text() const
{
    if (m_zone == Zone::TopOfDeck)
        return TopOfDeckName + u' ' + QString::number(m_count);
    for (const auto &[zone, name] : zoneNames)
        if (zone == m_zone)
            return name;
    // None and TopOfDeck have no table entry; None falls through to empty text.
    return {};
}

ViewMode ViewMode::fromText(const QString &text)
{
    // Takes the text after the first space, as in "ViewTop 3". toWholeNumber gives 0 for text that
    // holds no number. With no space at all, indexOf gives -1 and mid(0) is the whole name, which
    // reads as 0 too.
    if (text.startsWith(TopOfDeckName))
        return topOfDeck(toWholeNumber(text.mid(text.indexOf(u' ') + 1)));
    for (const auto &[zone, name] : zoneNames)
        if (name == text)
            return zone;
    // An unknown name gives the default mode, Zone::None.
    return {};
}

} // namespace tavlora
