/*
 * Carries out the deck editor's calls: listing the sets, running a search into the result grid and
 * panel, showing a chosen card, the locked mode, and saving and using the deck. ReloadSet refuses
 * to start while locked or while a search runs, wraps the search between the results model's
 * beginFill and finishFill, and emits searchBusyChanged before and after. Result rows and
 * deck-list entries both go through showCard, which fills the panel and returns the art.
 */
#include "deck_editor.h"

#include "base/duel_state.h"
#include "base/notifier.h"
#include "base/services.h"
#include "base/settings.h"
#include "cards/card_database.h"
#include "cards/card_picture.h"
#include "net/session.h"
#include "textio/file_util.h"

#include <QDir>
#include <QFileInfo>

namespace tavlora {

// The search reads cards from the card database of the deck services that play holds.
DeckEditor::DeckEditor(DeckList &list, const DeckPlay &play, const Clock &clock,
                       const QString &languageName, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_play(play)
    , m_clock(clock)
    , m_languageName(languageName)
    , m_search(play.deck.cards)
{}

bool DeckEditor::opponentConnected() const
{
    return m_play.session.opponentConnected();
}

QString DeckEditor::menuOpeningRefusal() const
{
    if (opponentConnected())
        return QStringLiteral("You cannot access this while connected to an opponent");
    if (m_play.duel.PlayedAlone())
        return QStringLiteral(
            "You`ve already played some cards, to access the deck, Reset the game first");
    return {};
}

DeckEditor::SetListing DeckEditor::listSets()
{
    // Cleared first, so a listing that fails leaves the set list empty.
    m_setItems.clear();
    if (!FileExists(services().programDir + QStringLiteral("/sets/lob.ptcg")))
        return SetListing::NotListed;
    const QStringList codes = services().cards.setCodes();
    if (codes.isEmpty()) {
        services().notifier.ShowMessage(
            QStringLiteral("I think you have installed me wrong, I cannot find the ") +
            QDir::toNativeSeparators(services().programDir + QStringLiteral("/sets/")) +
            QStringLiteral(" folder"));
        return SetListing::NoSets;
    }
    for (const QString &code : codes)
        m_setItems.append(setItemText(code));
    return SetListing::Listed;
}

bool DeckEditor::ReloadSet(const QString &choice, SearchFilters &filters)
{
    // Returning here, before beginFill, keeps a second fill from starting over one in progress.
    if (m_locked || m_searchBusy)
        return false;
    const QDateTime started = m_clock.now();
    m_searchBusy = true;
    m_results.beginFill();
    emit searchBusyChanged(true);

    // filters may come back with its number boxes emptied by a "Trap"-like choice.
    const SearchEnd end = m_search.run(choice, m_setItems, filters, m_results);
    if (end == SearchEnd::MissingSetFile)
        services().notifier.ShowMessage(SearchText::MissingSetFile);
    // finishFill is told whether every taken set was searched; it is false for MissingSetFile and
    // EmptyIndex.
    m_results.finishFill(end == SearchEnd::Done);
    if (end == SearchEnd::Done) {
        // The message stands alone: no card's colour behind it and no card's art beside it.
        m_panel.clear();
        // The time comes from the same clock as started, in milliseconds: 120 gives "Search
        // Done!\r\nIt took 120 mil/sec".
        m_panel.setPlainText(SearchText::done(started.msecsTo(m_clock.now())));
        emit artCleared();
    }

    m_searchBusy = false;
    emit searchBusyChanged(false);
    return true;
}

QImage DeckEditor::showCard(const QString &set, const QString &name)
{
    if (!services().cards.setExists(set))
        return {};
    ShowCardInfo(services().cards.LoadCardInfo(set, name, false), m_panel);
    return cardArt(services().programDir, set, name);
}

QImage DeckEditor::chooseResult(int row)
{
    // While the grid is filling, a chosen row shows nothing.
    if (m_searchBusy)
        return {};
    const QString name = m_results.nameAt(row);
    if (name.isEmpty())
        return {};
    // The grid shows set codes upper-cased, while the database takes them lower-cased.
    return showCard(m_results.setAt(row).toLower(), name);
}

QImage DeckEditor::chooseEntry(qsizetype index)
{
    if (deckList().isMarker(index))
        return {};
    // An entry that does not split by blanks into a set and a name shows no card.
    const auto parts = readEntryByBlanks(deckList().entry(index));
    if (!parts)
        return {};
    return showCard(parts->set.toLower(), parts->name);
}

void DeckEditor::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    emit lockedChanged(locked);
}

QString DeckEditor::saveDialogStart() const
{
    const QDir programDir(services().programDir);
    const QString lastDeck = services().settings.ReadSetting(QStringLiteral("lastdeck"));
    if (FileExists(programDir.filePath(lastDeck)))
        return programDir.filePath(lastDeck);
    return programDir.filePath(QStringLiteral("decks"));
}

bool DeckEditor::saveDeckTo(const QString &chosen)
{
    QString path = chosen;
    // Only a name without an extension gets ".dek": "mine" becomes "mine.dek", and "mine.txt"
    // stays as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".dek");
    if (m_list.saveDeck(services(), path))
        return true;
    services().notifier.ShowMessage(QStringLiteral("Your deck was not saved."));
    return false;
}

UseDeckOutcome DeckEditor::useThisDeck(const std::function<void()> &hideEditor)
{
    // UseThisDeck is given the locked flag and two callbacks: the first leaves the locked mode,
    // and the second hides the window.
    return UseThisDeck(m_play, m_list, m_locked, {[this] { setLocked(false); }, hideEditor});
}

} // namespace tavlora
