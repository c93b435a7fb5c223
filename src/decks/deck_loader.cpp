/*
 * Takes the deck editor's list into play and numbers its cards for the table. LoadDeckIntoQ reads
 * only the entries before the side-deck marker, looks each card up, and fills the main and fusion
 * piles with one shared table-number counter that stops at MaxLoadedCards; it then replaces both
 * table zones, saves the deck path, reports and logs the counts. When a session is open,
 * renumberDeck shifts the numbers into the player's half. UseThisDeck wraps this behind the
 * legality check and a confirmation, then shuffles and enables the play commands, running the
 * editor's own steps through callbacks at their places.
 */
#include "deck_loader.h"

#include "base/command_names.h"
#include "base/commands.h"
#include "base/duel_state.h"
#include "base/local_user.h"
#include "base/notifier.h"
#include "base/settings.h"
#include "cards/card_database.h"
#include "chat/duel_log.h"
#include "decks/deck_list.h"
#include "decks/deck_services.h"
#include "decks/legality.h"
#include "net/session.h"
#include "table/deck_actions.h"
#include "table/table_state.h"
#include "textio/file_util.h"

namespace tavlora {

DeckLoadResult LoadDeckIntoQ(const DeckPlay &play, DeckList &list,
                             const std::function<void()> &hideEditor)
{
    TableState &table = play.table;
    const CardDatabase &cards = play.deck.cards;
    DeckLoadResult result;
    QVector<CardRecord> pile;
    QVector<CardRecord> fusionPile;
    // Only entries before the marker are loaded; the side deck never goes into play.
    const int mainPart = list.FindSideDeck();
    // t is both the next table number and one more than the copies loaded so far.
    int t = 1;
    for (int i = 0; i < mainPart && t <= MaxLoadedCards; ++i) {
        const auto parts = readEntryByBlanks(list.entry(i));
        if (!parts)
            continue;
        // The set code is looked up in lower case.
        const QString set = parts->set.toLower();
        const QString &name = parts->name;
        if (!IsPlainText(name))
            continue;
        const QString fusionValue = cards.cardValue(set, name, QStringLiteral("fusion"));
        if (fusionValue.isEmpty())
            continue; // the card or its set file is missing
        // The "fusion" value from the card data, not the entry's place in the list, decides the
        // zone a card goes to.
        const bool isFusion = isTrueText(fusionValue);
        // Looked up once per entry; each copy appends its own copy of the record and gets its own
        // table number.
        const CardRecord card = cards.LoadCardInfo(set, name, false);
        const int copies = *deckEntryCount(parts->count);
        // The limit is checked per copy: with 58 copies loaded, an entry of 3 adds one copy and
        // loading ends.
        for (int copy = 0; copy < copies && t <= MaxLoadedCards; ++copy, ++t) {
            QVector<CardRecord> &zone = isFusion ? fusionPile : pile;
            zone.append(card);
            zone.back().tableNo = qint16(t);
        }
        // Sticky across entries: once any fusion entry with copies is seen, fusionMenu stays true.
        result.fusionMenu = result.fusionMenu || (isFusion && copies > 0);
    }
    result.main = int(pile.size());
    result.fusion = int(fusionPile.size());

    // The deck counts as loaded even when no card could be looked up.
    play.duel.setDeckLoaded(true);
    play.deck.settings.WriteSetting(QStringLiteral("lastdeck"), list.CurrentDeckPath);
    play.deck.notifier.ShowMessage(QStringLiteral("%1 Cards Loaded into the Main Deck.\r\n"
                                                  "%2 Cards Loaded into the Fusion Deck.\r\n"
                                                  "%3 Total Cards Loaded.")
                                       .arg(result.main)
                                       .arg(result.fusion)
                                       .arg(result.main + result.fusion));
    play.log.AddToLog(play.user.UserName +
                          QStringLiteral(" loaded their deck (%1 in Deck, %2 in fusion)")
                              .arg(result.main)
                              .arg(result.fusion),
                      QStringLiteral("Game"), true);
    // Entries left from an earlier deck go.
    table.DeckCards().assign(pile);
    // Both zones are replaced as a whole, so numbering below only sees what was just loaded.
    table.FusionCards().assign(fusionPile);
    // Listening and connecting number the deck for the player's half; a deck loaded while
    // connected (after a soft reset) gets those numbers at once.
    const ConnectionMode mode = play.session.mode();
    // Playing alone keeps the numbers 1, 2, 3 ... given while loading.
    if (mode != ConnectionMode::Alone)
        renumberDeck(table, mode == ConnectionMode::Client);

    if (result.fusion > 0)
        play.commands.setEnabled(cmd::SearchFusionDeck, true);
    if (hideEditor)
        hideEditor();
    if (play.user.UserName.isEmpty()) {
        play.deck.notifier.ShowMessage(
            QStringLiteral("You dont have a username! Let me help you with that."));
        result.openSettings = true;
    }
    return result;
}

void renumberDeck(TableState &table, bool client)
{
    // The offset puts the client's cards 60 above the host's: with 40 main cards, the client's
    // main deck gets 61 to 100 and fusion card j gets 100 + j.
    const int offset = client ? 60 : 0;
    Zone &deck = table.DeckCards();
    Zone &fusion = table.FusionCards();
    const int mainUpper = deck.upperBound();
    for (int i = 1; i <= mainUpper; ++i)
        deck.modify(i, [&](CardRecord &card) { card.tableNo = qint16(i + offset); });
    for (int j = 1; j <= fusion.upperBound(); ++j)
        fusion.modify(j, [&](CardRecord &card) { card.tableNo = qint16(mainUpper + j + offset); });
}

// Returns which steps ran so the window can follow up, for example by opening the settings window.
UseDeckOutcome UseThisDeck(const DeckPlay &play, DeckList &list, bool editorLocked,
                           const DeckEditorSteps &steps)
{
    UseDeckOutcome outcome;
    // An illegal deck ends here with every outcome flag false and nothing enabled;
    // CheckDeckLegality has already shown its message.
    if (!CheckDeckLegality(play.deck.notifier, list))
        return outcome;
    outcome.legal = true;
    // A locked editor loads without asking.
    if (editorLocked ||
        play.deck.notifier.askYesNo(QStringLiteral("Are you sure you want to use this deck?"))) {
        outcome.unlock = editorLocked;
        // The lock is left before loading, so the editor is unlocked by the time the deck is in
        // play.
        if (editorLocked && steps.leaveLock)
            steps.leaveLock();
        outcome.load = LoadDeckIntoQ(play, list, steps.hideEditor);
        // Shuffled after LoadDeckIntoQ, so the table numbers stay with their cards while the order
        // changes.
        ShuffleDeck(play.table, play.random);
        play.duel.setDrawCount(0);
        outcome.loaded = true;
        // The life-point box works whenever a deck is in play, alone or in a duel.
        play.commands.setEnabled(cmd::HP, true);
    }
    // Reached on Yes and on No alike once the deck is legal.
    play.commands.setEnabled(cmd::GamePlay, true);
    return outcome;
}

} // namespace tavlora
