#include "move_actions.h"

#include "base/duel_state.h"
#include "base/local_user.h"
#include "base/notifier.h"
#include "net/message_sender.h"
#include "net/protocol.h"
#include "table/play_actions.h"
#include "table/table_play.h"
#include "table/table_requests.h"
#include "table/table_state.h"

namespace tavlora {

namespace {

constexpr int MapLength = 59;

// The active card when the table commands may move it: a card of this player's on the table.
// A card that already left keeps its number as the active card (and its flags in the emptied
// entry), but its controls are gone: it is not moved twice.
int movableTableCard(const TablePlay &play)
{
    const int n = play.duel.ActiveCard();
    const TableState &table = play.table;
    if (n < 1 || !table.ControlExists(n))
        return 0;
    return table.TableCards()[n].controlled ? n : 0;
}

bool hasRow(const TablePlay &play, int row)
{
    return play.table.HandCards().contains(row + 1);
}

// The first used entry of the fusion deck, which takes a returning fusion card; 0 when none.
int usedFusionEntry(const TableState &table)
{
    const Zone &fusion = table.FusionCards();
    for (int i = 1; i <= fusion.upperBound(); ++i)
        if (fusion[i].name == CardNames::Drawn)
            return i;
    return 0;
}

// Whether a card leaving the table finds room where it goes: a fusion card back into the fusion
// deck, any other card into `zone`.
bool roomForLeaving(const TablePlay &play, const CardRecord &card, const Zone &zone)
{
    if (!card.fromFusion)
        return roomFor(play, zone);
    return usedFusionEntry(play.table) > 0 || roomFor(play, play.table.FusionCards());
}

// The first used entry of the fusion deck takes the card back; with none the deck grows by one.
void returnToFusionDeck(TableState &table, const CardRecord &card)
{
    if (const int used = usedFusionEntry(table))
        table.FusionCards().set(used, card);
    else
        table.FusionCards().append(card);
}

void hideTableCard(TableState &table, int n)
{
    table.updateSlot(n, [](TableSlot &s) {
        s.visible = false;
        s.picture = QImage();
        s.nameVisible = false;
        s.counterVisible = false;
        s.borderVisible = false;
    });
}

void sendRemoved(TablePlay &play, int n)
{
    play.sender.SendToOpponent(wire::encode(wire::RemoveCard{n}));
}

// The last steps of every card that leaves the table: the entry is emptied, the controls go and
// the opponent gets the map of the numbers still in use.
void finishLeaving(TablePlay &play, int n)
{
    play.table.TableCards().modify(n, [](CardRecord &entry) { entry.name.clear(); });
    play.table.UnloadTableCard(n);
    SendTableMap(play);
}

bool confirmRemoval(const TablePlay &play, const QString &name)
{
    return play.notifier.askYesNo(QStringLiteral("Are you sure you want to remove ") + name +
                                  QStringLiteral(" from play?\r\nYou wont be able to use it until "
                                                 "you reset the game."));
}

void logRemoved(const TablePlay &play, const CardRecord &card)
{
    play.logGame(play.user.UserName + QStringLiteral(" has removed ") + cardReference(card) +
                 QStringLiteral(" from the game"));
}

} // namespace

void putTableCardInGraveyard(TablePlay &play)
{
    const int n = movableTableCard(play);
    if (n == 0)
        return;
    TableState &table = play.table;
    const CardRecord card = table.TableCards()[n];
    if (!roomForLeaving(play, card, table.GraveCards()))
        return;
    FreeZone(table, n);
    hideTableCard(table, n);
    sendRemoved(play, n);
    table.UnloadTableCard(n);
    play.logGame(play.user.UserName + QStringLiteral(" put ") + cardReference(card) +
                 QStringLiteral(" into the graveyard"));
    if (card.fromFusion)
        returnToFusionDeck(table, card);
    else
        table.GraveCards().append(card);
    finishLeaving(play, n);
    if (table.viewMode().zone() == ViewMode::Zone::Graveyard)
        emit play.requests.viewerRefreshRequested();
}

void returnTableCardToHand(TablePlay &play)
{
    const int n = movableTableCard(play);
    if (n == 0)
        return;
    TableState &table = play.table;
    const CardRecord card = table.TableCards()[n];
    if (!roomForLeaving(play, card, table.HandCards()))
        return;
    const QString destination = card.fromFusion ? QStringLiteral(" to thier fusion deck.")
                                                : QStringLiteral(" to their hand.");
    if (card.faceDown)
        play.logGame(play.user.UserName + QStringLiteral(" returned a Face Down card to ") +
                     destination);
    else
        play.logGame(play.user.UserName + QStringLiteral(" returned ") + cardReference(card) +
                     destination);
    FreeZone(table, n);
    if (card.fromFusion)
        returnToFusionDeck(table, card);
    else
        table.HandCards().append(card);
    hideTableCard(table, n);
    sendRemoved(play, n);
    finishLeaving(play, n);
}

void removeTableCardFromGame(TablePlay &play)
{
    const int n = movableTableCard(play);
    if (n == 0)
        return;
    TableState &table = play.table;
    const CardRecord card = table.TableCards()[n];
    if (!confirmRemoval(play, card.name))
        return;
    FreeZone(table, n);
    hideTableCard(table, n);
    sendRemoved(play, n);
    logRemoved(play, card);
    finishLeaving(play, n);
}

void putHandCardInGraveyard(TablePlay &play, int row)
{
    if (!hasRow(play, row))
        return;
    TableState &table = play.table;
    if (!roomFor(play, table.GraveCards()))
        return;
    const CardRecord card = table.HandCards()[row + 1];
    play.logGame(play.user.UserName + QStringLiteral(" put ") + cardReference(card) +
                 QStringLiteral(" from their hand into the graveyard"));
    table.GraveCards().append(card);
    table.HandCards().removeAt(row + 1);
    if (const ViewMode::Zone shown = table.viewMode().zone();
        shown == ViewMode::Zone::Graveyard || shown == ViewMode::Zone::Fusion)
        emit play.requests.viewerRefreshRequested();
}

void putHandCardOnTopOfDeck(TablePlay &play, int row)
{
    if (!hasRow(play, row))
        return;
    TableState &table = play.table;
    Zone &pile = table.DeckCards();
    table.CompactDeck();
    // The shift below drops the last entry: it must be a used one, or the pile grows by one.
    if (table.cardsLeft() >= pile.upperBound()) {
        if (!roomFor(play, pile))
            return;
        pile.setUpperBound(pile.upperBound() + 1);
    }
    const CardRecord card = table.HandCards()[row + 1];
    QVector<CardRecord> cards = pile.cards();
    cards.removeLast();
    cards.prepend(card);
    pile.assign(cards);
    play.logGame(play.user.UserName + QStringLiteral(" put ") + cardReference(card) +
                 QStringLiteral(" from their hand to the top of the deck"));
    play.duel.setDrawCount(qint16(play.duel.DrawCount() - 1));
    table.HandCards().removeAt(row + 1);
    if (table.viewMode().showsPile())
        emit play.requests.viewerRefreshRequested();
}

void removeHandCardFromGame(TablePlay &play, int row)
{
    if (!hasRow(play, row))
        return;
    const CardRecord card = play.table.HandCards()[row + 1];
    if (!confirmRemoval(play, card.name))
        return;
    logRemoved(play, card);
    play.table.HandCards().removeAt(row + 1);
}

bool roomFor(const TablePlay &play, const Zone &zone)
{
    if (!zone.full())
        return true;
    play.notifier.ShowMessage(QStringLiteral("That zone is full."));
    return false;
}

void SendTableMap(TablePlay &play)
{
    const int first = play.isClient() ? 61 : 1;
    QString map;
    map.reserve(MapLength);
    for (int n = first; n < first + MapLength; ++n)
        map += play.table.ControlExists(n) ? u'1' : u'0';
    play.sender.SendToOpponent(wire::encode(wire::TableMap{map}));
}

} // namespace tavlora
