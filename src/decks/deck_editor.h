#pragma once

#include "cards/card_panel.h"
#include "decks/card_search.h"
#include "decks/deck_list.h"
#include "decks/deck_loader.h"
#include "decks/deck_services.h"
#include "decks/search_results_model.h"

#include <QImage>
#include <QObject>
#include <QStringList>

namespace tavlora {

class Clock;

// The deck editor's state without its widgets: the set list, the search and its result grid,
// the card panel, the deck list and the locked mode. The window shows this state and turns
// clicks into these calls; the editing rules themselves are the deck list's.
class DeckEditor : public QObject {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("Deck Shop");
    static inline const QString LockedTitle =
        QStringLiteral("Deck Shop (Search/Set Options Locked)");

    // languageName is the language file's path as the settings give it, read when the window
    // loads.
    DeckEditor(DeckList &list, const DeckPlay &play, const Clock &clock,
               const QString &languageName, QObject *parent = nullptr);

    DeckList &deckList() { return m_list; }
    const DeckServices &services() const { return m_play.deck; }
    const QString &languageName() const { return m_languageName; }
    // The opponent connection is up.
    bool opponentConnected() const;
    // File > Deck: the message that refuses to open the editor (connected to an opponent, or the
    // table was already used alone), or empty.
    QString menuOpeningRefusal() const;
    SearchResultsModel &results() { return m_results; }
    CardPanel &panel() { return m_panel; }

    // The set list from the sets folder, listed only when it holds "lob.ptcg".
    enum class SetListing {
        NotListed, // no "lob.ptcg": no list, no message
        NoSets,    // no set file at all: the installation message was shown
        Listed,
    };
    SetListing listSets();
    // The set list's items after "All", as shown ("Lob").
    const QStringList &setItems() const { return m_setItems; }

    // ReloadSet: searches the chosen set ("All" for every set) with the filters into the result
    // grid. filters comes back as the search left the boxes (a "Trap"-like choice empties the
    // number boxes). Writes the count into the grid header and "Search Done!" with the time into
    // the panel on white, announcing artCleared, or on a missing set file shows its message and
    // keeps what was found. Does nothing in the locked mode or while a search runs; returns
    // whether it ran.
    bool ReloadSet(const QString &choice, SearchFilters &filters);
    bool searchBusy() const { return m_searchBusy; }

    // Choosing a result row or a deck-list entry shows the card in the panel when its set file
    // exists. Returns the card's art, null when there is none (the picture then stays).
    QImage chooseResult(int row);
    QImage chooseEntry(qsizetype index);

    // The locked mode of the soft reset: only moves between deck and side deck and "Use this
    // deck." work. Only a successful "Use this deck." ends it.
    bool locked() const { return m_locked; }
    void setLocked(bool locked);
    QString title() const { return m_locked ? LockedTitle : Title; }

    // Save Deck: where the dialog starts. The last deck when it still exists (a relative path is
    // taken from the program folder), else the program folder's decks folder.
    QString saveDialogStart() const;
    // Saves the deck list to the file the save dialog gave, with ".dek" added to a name without
    // an extension, so that the load dialog lists it. A failed save is reported and the user is
    // told the deck was not saved; returns whether it was saved.
    bool saveDeckTo(const QString &chosen);

    // "Use this deck.": legality, the question unless locked, taking the deck into play. Leaves
    // the locked mode before a deck is taken into play from it; hideEditor hides the window once
    // the deck is in play.
    UseDeckOutcome useThisDeck(const std::function<void()> &hideEditor = {});

signals:
    void searchBusyChanged(bool busy);
    void lockedChanged(bool locked);
    // The panel shows a search's message, not a card: the card's art goes too.
    void artCleared();

private:
    QImage showCard(const QString &set, const QString &name);

    DeckList &m_list;
    DeckPlay m_play;
    const Clock &m_clock;
    const QString &m_languageName;
    SearchResultsModel m_results;
    CardSearch m_search;
    CardPanel m_panel;
    QStringList m_setItems;
    bool m_searchBusy = false;
    bool m_locked = false;
};

} // namespace tavlora
