/*
 * Enforces the per-card copy limits and the deck-size rules on a DeckList. addCopy and moveCopy
 * change one entry's count at a time, and deckLegalityProblem checks the totals before a deck is
 * used. Both editing paths find a card's entries with the same name scan, which skips the
 * side-deck marker and matches names regardless of letter case and set code. They rewrite counts
 * through withCount. Each successful edit ends with ComputeDeckAmount so the list's counts follow
 * the change.
 */
#include "legality.h"

#include "base/notifier.h"
#include "decks/deck_services.h"
#include "decks/restricted_list.h"

namespace tavlora {

namespace {

// The entry rewritten with a new count: the count, then the entry from its first blank on.
QString withCount(const QString &entry, int count)
{
    // Example: entry "2 Lob Dark Knight" with count 3: the first blank is at index 1, so the
    // result is "3" + " Lob Dark Knight". Only the text before the first blank is replaced, so the
    // set code and name keep their spelling.
    return QString::number(count) + entry.mid(entry.indexOf(u' '));
}

// Entries that carry this card name (read by fixed positions, any letter case, any set code),
// with their count, in list order.
template <typename Visit>
void forEachEntryOf(const DeckList &list, const QString &name, Visit visit)
{
    // Lowercasing both sides lets "dark knight" match an entry written "Dark Knight". The set code
    // is not compared, so entries from different sets are all entries of one card.
    const QString wanted = name.toLower();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The side-deck marker is not a card line and is never passed to visit.
        if (list.isMarker(i))
            continue;
        const auto parts = readEntryByPosition(list.entry(i));
        // Lines that readEntryByPosition cannot split are skipped rather than counted.
        if (!parts || parts->name.toLower() != wanted)
            continue;
        // The visitor returns false to end the scan early; later entries of the card are then not
        // visited.
        if (!visit(i, int(*deckEntryCount(parts->count))))
            return;
    }
}

} // namespace

QString copyLimitMessage(const QString &set, const QString &name, int limit, bool fullStop)
{
    // Limit 3 gets the wording with the set code; any other limit names only the card.
    if (limit == 3)
        return QStringLiteral("You already have 3 ") + set + u' ' + name +
               QStringLiteral(" in your deck AND Side Deck");
    return name + QStringLiteral(" is restricted to %1 per deck").arg(limit) +
           (fullStop ? QStringLiteral(".") : QString());
}

bool addCopy(const DeckServices &services, DeckList &list, const QString &setCell,
             const QString &nameCell, DeckSide target)
{
    if (nameCell.isEmpty()) {
        services.notifier.ShowMessage(
            QStringLiteral("Pick a card from a set before you place it in your deck"));
        return false;
    }
    if (setCell.isEmpty()) {
        services.notifier.ShowMessage(QStringLiteral("Select a set"));
        return false;
    }
    const int limit = RestrictedLimit(nameCell);
    // The scan stops at the first entry of the card on the target side; entries it passes on
    // the other side are held against the limit too, one entry at a time.
    enum { Added, Refused, NotFound } outcome = NotFound;
    // Example with limit 1 and "1 Lob X" already in the main part: adding to the side deck reaches
    // that entry first, finds count 1 equal to the limit and refuses.
    forEachEntryOf(list, nameCell, [&](qsizetype i, int count) {
        if (count == limit) {
            outcome = Refused;
            return false;
        }
        // An entry on the other side below the limit is passed over, and the scan continues toward
        // an entry on the target side.
        if (list.sideOf(i) != target)
            return true;
        // Raising an existing entry keeps its own set code, even when setCell names a different
        // set.
        list.setEntry(i, withCount(list.entry(i), count + 1));
        outcome = Added;
        return false;
    });
    if (outcome == Refused) {
        services.notifier.ShowMessage(
            copyLimitMessage(setCell.toUpper(), nameCell, limit, target == DeckSide::Main));
        return false;
    }
    if (outcome == NotFound) {
        // Example: "LOB" becomes "Lob", so new entries store the set code with one capital letter.
        const QString set = setCell.left(1).toUpper() + setCell.mid(1).toLower();
        const QString entry = QStringLiteral("1 ") + set + u' ' + nameCell;
        // FindSideDeck is the marker's index, so inserting there puts the card at the end of the
        // main part, just before the marker.
        list.insertEntry(target == DeckSide::Main ? list.FindSideDeck() : list.size(), entry);
    }
    list.ComputeDeckAmount(services);
    return true;
}

bool moveCopy(const DeckServices &services, DeckList &list, qsizetype selected, DeckSide target,
              const QString &setChoice)
{
    const bool toSide = target == DeckSide::Side;
    const bool hasSelection = selected >= 0 && selected < list.size();
    // Selecting the marker itself is refused without a message.
    if (hasSelection && list.isMarker(selected))
        return false;
    if (!hasSelection) {
        services.notifier.ShowMessage(
            toSide
                ? QStringLiteral("Pick a card from the Deck before you place it in your Side Deck")
                : QStringLiteral("Pick a card first"));
        return false;
    }
    if (toSide && setChoice.isEmpty()) {
        services.notifier.ShowMessage(QStringLiteral("Select a set"));
        return false;
    }
    // Moving to the side deck needs an entry above the marker; moving to the main part needs one
    // below it.
    if (toSide && selected >= list.FindSideDeck()) {
        services.notifier.ShowMessage(QStringLiteral("Please Select a Card in your Deck"));
        return false;
    }
    if (!toSide && selected <= list.FindSideDeck()) {
        services.notifier.ShowMessage(QStringLiteral("Please Select a Card in your Side Deck"));
        return false;
    }
    const QString moved = list.entry(selected);
    const auto parts = readEntryByPosition(moved);
    if (!parts)
        return false; // a hand-edited line without a count: nothing to move

    // The entries are saved before takeCopy so that a refusal below can restore the list exactly.
    const QStringList before = list.entries();
    list.takeCopy(selected);
    const int limit = RestrictedLimit(parts->name);
    bool refused = false;
    bool raised = false;
    forEachEntryOf(list, parts->name, [&](qsizetype i, int count) {
        // After takeCopy, the scan refuses at the first entry it reaches with exactly limit + 1
        // copies. Other-side entries with a different count are passed.
        if (count == limit + 1) {
            refused = true;
            return false;
        }
        if (list.sideOf(i) != target)
            return true;
        list.setEntry(i, withCount(list.entry(i), count + 1));
        raised = true;
        return false;
    });
    if (refused) {
        list.setEntries(before);
        services.notifier.ShowMessage(
            copyLimitMessage(parts->set, parts->name.toLower(), limit, true));
        return false;
    }
    if (!raised)
        list.insertEntry(toSide ? list.size() : list.FindSideDeck(), withCount(moved, 1));
    list.ComputeDeckAmount(services);
    return true;
}

QString deckLegalityProblem(const DeckList &list)
{
    if (!list.hasDeckEntries())
        return QStringLiteral("Please load or create a deck");
    // A side deck is all or nothing: 0 or 15 copies pass, while 14 or 16 fail.
    if (list.SideNum != 0 && list.SideNum != 15)
        return QStringLiteral("A Side Deck MUST have EXACTLY 15 cards. If it doesnt have 15 cards "
                              "the WHOLE Side Deck CANNOT be used");
    if (list.NormalNum < 40)
        return QStringLiteral("A legal deck must have more then 40 non fusion cards, you have %1 "
                              "cards.")
            .arg(list.NormalNum);
    // Both counts are widened to int before adding. Example: 45 normal and 14 fusion give 59 and
    // pass; 40 and 20 give 60 and fail.
    if (int(list.NormalNum) + int(list.FusionNum) >= 60)
        return QStringLiteral("Nah! Thats too many cards, 59 or under please.");
    return {};
}

bool CheckDeckLegality(const Notifier &notifier, const DeckList &list)
{
    const QString problem = deckLegalityProblem(list);
    if (problem.isEmpty())
        return true;
    notifier.ShowMessage(problem);
    return false;
}

} // namespace tavlora
