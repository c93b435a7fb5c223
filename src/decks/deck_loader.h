#pragma once

#include <QtGlobal>

#include <functional>

namespace tavlora {

class DeckList;
class TableState;
struct DeckPlay;

// What taking a deck into play did, for the windows to follow up.
struct DeckLoadResult {
    int main = 0;   // copies put into DeckCards
    int fusion = 0; // copies put into FusionCards
    // A fusion card was loaded: "SearchFusionDeck" was enabled.
    bool fusionMenu = false;
    // UserName was empty: the message was shown, now open the settings window.
    bool openSettings = false;
};

// Most copies a deck puts into play, main and fusion together.
constexpr int MaxLoadedCards = 59;

// Takes the main part of the deck list into play: every copy of every entry before the marker
// is looked up and stored in DeckCards or, when its set file says "fusion" is true, in
// FusionCards, entries 1..n, numbered from one counter 1, 2, 3 ... Loading stops after 59
// copies. Entries without the deck-entry form, names that are not plain text and cards without
// a "fusion" key are skipped. Then DeckLoaded is set, CurrentDeckPath goes to "lastdeck", the
// counts are shown and logged, both zones are cut to what was loaded, and "SearchFusionDeck" is
// enabled when a fusion card was loaded. While connected the deck is renumbered for this player's
// half (renumberDeck), so a deck loaded after a soft reset does not take the other player's
// numbers. Then the editor is hidden (hideEditor), and only then an empty UserName is asked for.
DeckLoadResult LoadDeckIntoQ(const DeckPlay &play, DeckList &list,
                             const std::function<void()> &hideEditor = {});

// Table numbers for a duel. The host's cards use 1..59 and the client's 61..119. Main deck
// entry i (0 to its upper bound N) gets i, or i + 60 for the client; fusion deck entry j
// (1 to its upper bound F) gets N + j, or N + 60 + j for the client. Loading never puts more
// than 59 copies into both decks, so N + F <= 59 and no number is shared with the other player
// or within the same player's cards.
void renumberDeck(TableState &table, bool client);

// What "Use this deck." did.
struct UseDeckOutcome {
    bool legal = false;  // the legality checks passed
    bool loaded = false; // the deck was taken into play
    bool unlock = false; // the editor leaves its locked mode
    DeckLoadResult load; // valid when loaded
};

// The deck editor's own parts of "Use this deck.", run in their place among the others.
struct DeckEditorSteps {
    std::function<void()> leaveLock;  // before the deck is loaded, when the editor was locked
    std::function<void()> hideEditor; // once the deck is in play, before a user name is asked for
};

// "Use this deck.": the legality checks (a failure shows its message and ends here); unless
// the editor is locked, the question "Are you sure you want to use this deck?" (No skips the
// loading); then the editor leaves its lock, the deck is taken into play, shuffled and DrawCount
// set to 0, and the life-point menu "HP" is enabled. After the checks passed the menu "gameplay"
// is enabled, whatever the answer.
UseDeckOutcome UseThisDeck(const DeckPlay &play, DeckList &list, bool editorLocked,
                           const DeckEditorSteps &steps = {});

} // namespace tavlora
