#pragma once

#include "decks/deck_list.h"

#include <QString>

namespace tavlora {

class Notifier;
struct DeckServices;

// The message that refuses a copy over the limit. Limit 3: "You already have 3 " + set + " " +
// name + " in your deck AND Side Deck"; other limits: name + " is restricted to " + limit +
// " per deck", with a final "." when fullStop is set.
QString copyLimitMessage(const QString &set, const QString &name, int limit, bool fullStop);

// "<-- Add" (target Main) and the side deck's "<-- Add" (target Side) for the selected search
// result, whose set cell (as the results show it, in capitals) and name cell are given.
// Refuses with a message when a cell is empty or when an entry of the card (any set code) that
// the scan reaches already holds RestrictedLimit copies; otherwise raises the card's entry on
// the target side or adds "1 " + set code + " " + name (set code as "Lob"), before the marker
// for the main part, at the end for the side deck. Recounts after a change. True when a copy
// was added.
bool addCopy(const DeckServices &services, DeckList &list, const QString &setCell,
             const QString &nameCell, DeckSide target);

// "Move to Side Deck" (target Side) and "Move to Deck" (target Main) for the selected entry
// (-1 when none is selected). setChoice is the editor's set list text (Combo1); moving to the
// side deck refuses with "Select a set" while it is empty. Refusals show their message and leave
// the list as it was. True when a copy moved.
bool moveCopy(const DeckServices &services, DeckList &list, qsizetype selected, DeckSide target,
              const QString &setChoice);

// The message of the first legality check that fails, in this order: no deck entry besides the
// marker, a side deck of neither 0 nor 15, fewer than 40 non-fusion copies in the main part,
// 60 or more main and fusion copies. Empty for a legal deck. Uses the list's last counts.
QString deckLegalityProblem(const DeckList &list);

// The legality checks of "Use this deck.": shows the message of a failed check and returns
// false, or returns true for a legal deck.
bool CheckDeckLegality(const Notifier &notifier, const DeckList &list);

} // namespace tavlora
