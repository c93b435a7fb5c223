#include "field_actions.h"

#include "base/command_names.h"
#include "base/commands.h"
#include "base/duel_state.h"
#include "base/local_user.h"
#include "cards/card_panel.h"
#include "net/message_sender.h"
#include "net/protocol.h"
#include "table/card_image.h"
#include "table/move_actions.h"
#include "table/play_actions.h"
#include "table/table_apply.h"
#include "table/table_play.h"
#include "table/table_state.h"
#include "textio/file_util.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace tavlora {

namespace {

// Where a released card may lie (its top-left), and how close it must come to a row or column
// to snap onto it.
constexpr int MaxLeft = 9145;
constexpr int MaxTop = 5850;
constexpr int SnapDistance = 300;
// A released card snaps onto a row's top when its top lies within SnapDistance of the point
// this far below it.
constexpr int RowSnapPoint = 100;
// The card over the hand list at the lower left goes back to the hand.
constexpr int HandDropMaxLeft = -620;
constexpr int HandDropMinTop = 5700;
// Names longer than this scroll while the card is held; the caption shows this many characters.
constexpr int ScrollWidth = 9;

using cmd::attackSlotItem;

// The card as the opponent may read it in the log: a face-down card by neither name nor set.
QString seenRef(const CardRecord &card)
{
    if (card.faceDown) {
        CardRecord hidden;
        hidden.name = CardNames::FaceDown;
        hidden.set = CardNames::Extras;
        return cardReference(hidden);
    }
    return cardReference(card);
}

void send(TablePlay &play, const QString &body)
{
    play.sender.SendToOpponent(body);
}

// The active card's table number when it names a card on the table, else 0.
int activeTableCard(const TablePlay &play)
{
    const int n = play.duel.ActiveCard();
    return n > 0 && play.table.ControlExists(n) ? n : 0;
}

// The active card when this player controls it, else 0: most card commands act on nothing else.
int activeOwnCard(const TablePlay &play)
{
    const int n = activeTableCard(play);
    return n > 0 && play.table.TableCards()[n].controlled ? n : 0;
}

const CardRecord &entryOf(const TablePlay &play, int n)
{
    return play.table.TableCards()[n];
}

// The opponent's monster in the column (1..5) as the attack menu names it, or empty for a free
// zone.
QString attackTarget(const TablePlay &play, int column)
{
    const int opponentRow = play.isClient() ? 2 : 1;
    const qint16 occupant = play.table.ZoneGrid(opponentRow, column);
    if (occupant < 1)
        return {};
    const CardRecord &card = entryOf(play, occupant);
    return card.faceDown ? CardNames::FaceDown : card.name;
}

QString attackerText(const TablePlay &play, const CardRecord &card)
{
    // A face-down attacker is announced unnamed, as every line the opponent reads does.
    return play.user.UserName + QStringLiteral("`s ") + seenRef(card) +
           QStringLiteral(" is attacking ") + play.duel.OpponentName() + QStringLiteral("`s ");
}

} // namespace

QString scrolledCaption(const QString &text, int step)
{
    if (text.isEmpty())
        return {};
    const qsizetype shift = (step % text.size() + text.size()) % text.size();
    return (text.mid(shift) + text.left(shift)).left(ScrollWidth);
}

void pressCard(TablePlay &play, int n)
{
    play.duel.setActiveCard(qint16(n));
    if (!play.table.EnsureTableSlot(n))
        return;
    const CardRecord &card = entryOf(play, n);
    // The caption as it stands again after a scrolled name.
    refreshSlotLook(play.table, play.programDir, n, false);
    // Held until the next mouse event; a name that does not scroll lets go at once.
    play.table.setCardHeld(!scrollingName(play, n).isEmpty());
    play.table.bringToFront(n);
    // The opponent turned up a card this side only knows face down: ask its owner what it is.
    if (card.name == CardNames::FaceDown && !card.faceDown)
        send(play, wire::encode(wire::AskIdentity{n}));
}

QString scrollingName(const TablePlay &play, int n)
{
    const CardRecord &card = entryOf(play, n);
    if (card.name.size() <= ScrollWidth || card.faceDown)
        return {};
    return u' ' + card.name;
}

bool dragCard(TablePlay &play, int n, QPoint cursorTwips, const TableTurn &turn)
{
    play.table.setCardHeld(false);
    play.duel.setActiveCard(qint16(n));
    if (!play.table.ControlExists(n))
        return false;
    const CardRecord &card = entryOf(play, n);
    ShowCardInfo(card, play.selectedCard);
    if (!card.controlled)
        return false;

    const QPoint topLeft = cursorTwips - DragGrip;
    play.table.updateSlot(
        n, [&](TableSlot &s) { s.rect = turn.place(QRect(topLeft, s.rect.size())); });
    if (topLeft.x() <= HandDropMaxLeft && topLeft.y() >= HandDropMinTop) {
        returnTableCardToHand(play);
        return true;
    }
    play.table.bringToFront(n);
    return false;
}

void hoverCard(TablePlay &play, int n)
{
    play.table.setCardHeld(false);
    play.duel.setActiveCard(qint16(n));
}

QPoint releasedPlace(QPoint topLeft)
{
    int left = std::clamp(topLeft.x(), 0, MaxLeft);
    int top = std::clamp(topLeft.y(), 0, MaxTop);
    for (int rowTop : TableGeometry::RowTop) {
        if (std::abs(top - (rowTop + RowSnapPoint)) <= SnapDistance)
            top = rowTop;
    }
    for (int column : TableGeometry::ColumnLeft) {
        if (std::abs(left - column) <= SnapDistance) {
            left = column;
            break;
        }
    }
    return {left, top};
}

void releaseCard(TablePlay &play, int n)
{
    play.table.setCardHeld(false);
    play.duel.setActiveCard(qint16(n));
    // Only the card's controller moves it; the opponent's card was only pressed to be looked at.
    if (!play.table.ControlExists(n) || !entryOf(play, n).controlled)
        return;
    const QPoint place = releasedPlace(play.table.slot(n).rect.topLeft());
    const wire::Place m{n, double(place.x()), double(place.y())};
    TableModel model = play.model();
    applyPlace(model, m);
    send(play, wire::encode(m));
}

void hoverEmptyTable(TablePlay &play)
{
    play.duel.setActiveCard(-1);
}

void prepareCardInPlayMenu(TablePlay &play, int n)
{
    Commands &menu = play.commands;
    const auto showAll = [&menu](const QStringList &items, bool visible) {
        for (const QString &item : items)
            menu.setVisible(item, visible);
    };
    for (int column = 1; column <= 5; ++column)
        menu.setVisible(attackSlotItem(column), false);
    showAll({cmd::AttackMenu, cmd::RemoveCounter, cmd::AddCounter, cmd::PutInTrash,
             cmd::ReturnToHand2, cmd::FlipCardOver, cmd::RemoveFromGameFromPlay,
             cmd::TurnCardHorizontal},
            false);
    menu.setVisible(cmd::ChangeOwnership, true);

    const CardRecord &card = entryOf(play, n);
    if (IsWholeNumber(card.level) && card.controlled && !card.faceDown) {
        menu.setVisible(cmd::AttackMenu, true);
        for (int column = 1; column <= 5; ++column) {
            const QString target = attackTarget(play, column);
            if (target.isEmpty())
                continue;
            menu.setCaption(attackSlotItem(column), target);
            menu.setVisible(attackSlotItem(column), true);
        }
        menu.setCaption(cmd::AttackLP, play.duel.OpponentName() + QStringLiteral("`s LP"));
    }
    // What a face-down or face-up card offers; the opponent's cards show these too, greyed, as
    // the commands do nothing on them.
    showAll({cmd::PutInTrash, cmd::FlipCardOver}, true);
    if (!card.faceDown)
        menu.setVisible(cmd::AddCounter, true);
    if (card.counters > 0)
        menu.setVisible(cmd::RemoveCounter, true);
    if (card.controlled)
        showAll({cmd::PutInTrash, cmd::ReturnToHand2, cmd::AddCounter, cmd::RemoveCounter,
                 cmd::FlipCardOver, cmd::TurnCardHorizontal, cmd::RemoveFromGameFromPlay},
                true);
    for (const QString item :
         {cmd::PutInTrash, cmd::ReturnToHand2, cmd::AddCounter, cmd::FlipCardOver,
          cmd::TurnCardHorizontal, cmd::RemoveFromGameFromPlay})
        menu.setEnabled(item, card.controlled);
    menu.setEnabled(cmd::RemoveCounter, card.controlled && card.counters > 0);
}

void FlipCardOver(TablePlay &play)
{
    const int n = activeOwnCard(play);
    if (n == 0)
        return;
    const bool turnUp = entryOf(play, n).faceDown;
    const QString name = entryOf(play, n).name;
    if (turnUp) {
        // Taken over from the opponent unseen: its owner tells what it is. Otherwise it is named
        // at once, face up for all to see: a watcher may have joined while the card lay face
        // down, and the opponent may know it face down only, so neither would ask.
        if (name == CardNames::FaceDown)
            send(play, wire::encode(wire::AskIdentity{n}));
        else
            send(play, wire::encode(wire::Identity{n, name, entryOf(play, n).set}));
        send(play, wire::encode(wire::Face{n, false}));
    }
    TableModel model = play.model();
    applyFace(model, wire::Face{n, !turnUp}, Origin::Own);
    if (!turnUp)
        send(play, wire::encode(wire::Face{n, true}));
    const CardRecord &card = entryOf(play, n);
    play.logGame(play.user.UserName + QStringLiteral(" has flipped ") + cardReference(card) +
                 QStringLiteral(" over"));
}

void TurnCardHorizontal(TablePlay &play)
{
    const int n = activeOwnCard(play);
    if (n == 0)
        return;
    const bool upright = entryOf(play, n).horizontal;
    const wire::Side m{n, !upright};
    TableModel model = play.model();
    applySide(model, m);
    play.logGame(play.user.UserName + QStringLiteral(" turned ") + seenRef(entryOf(play, n)) +
                 (upright ? QStringLiteral(" vertical") : QStringLiteral(" horizontal")));
    send(play, wire::encode(m));
}

void AddCounter(TablePlay &play)
{
    const int n = activeOwnCard(play);
    if (n == 0)
        return;
    TableModel model = play.model();
    applyAddCounter(model, wire::AddCounter{n});
    play.logGame(play.user.UserName + QStringLiteral(" has added a counter to ") +
                 seenRef(entryOf(play, n)));
    send(play, wire::encode(wire::AddCounter{n}));
}

void RemoveCounter(TablePlay &play)
{
    const int n = activeOwnCard(play);
    if (n == 0)
        return;
    TableModel model = play.model();
    applyRemoveCounter(model, wire::RemoveCounter{n});
    play.logGame(play.user.UserName + QStringLiteral(" has removed a counter from ") +
                 seenRef(entryOf(play, n)));
    send(play, wire::encode(wire::RemoveCounter{n}));
}

namespace {
// Card n goes to the opponent: told, no longer held here, its zone free.
void giveAway(TablePlay &play, int n)
{
    send(play, wire::encode(wire::Control{n, false}));
    play.table.TableCards().modify(n, [](CardRecord &c) { c.controlled = false; });
    FreeZone(play.table, n);
    refreshSlotLook(play.table, play.programDir, n, false);
}
} // namespace

void ChangeOwnership(TablePlay &play)
{
    const int n = activeTableCard(play);
    if (n == 0)
        return;
    if (!entryOf(play, n).controlled) {
        // The card leaves the opponent's cell for one on this player's side.
        FreeZone(play.table, n);
        AssignZone(play, n);
        send(play, wire::encode(wire::Control{n, true}));
        if (entryOf(play, n).name == CardNames::FaceDown)
            send(play, wire::encode(wire::AskIdentity{n}));
        play.table.TableCards().modify(n, [](CardRecord &c) { c.controlled = true; });
        const CardRecord &card = entryOf(play, n);
        play.logGame(play.user.UserName + QStringLiteral(" now controls ") + cardReference(card));
        refreshSlotLook(play.table, play.programDir, n, false);
        return;
    }
    giveAway(play, n);
    const CardRecord &card = entryOf(play, n);
    // The new controller may look at the card, so it is named even when face down.
    play.logGame(play.user.UserName + QStringLiteral(" gives control of ") + cardReference(card) +
                 QStringLiteral(" to opponent"));
}

QList<int> handBackTable(TablePlay &play)
{
    const auto onTable = [&play](int n) {
        return play.table.ControlExists(n) && play.table.slot(n).visible;
    };
    // This player's cards leave first: the cells they hold on the opponent's side are free there
    // before a card given back looks for one.
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n) {
        if (!onTable(n) || !play.ownsTableNo(n))
            continue;
        // The opponent only lets go of a card it does not hold.
        if (!entryOf(play, n).controlled)
            send(play, wire::encode(wire::Control{n, true}));
        send(play, wire::encode(wire::RemoveCard{n}));
    }
    QList<int> stays;
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n) {
        if (!onTable(n) || play.ownsTableNo(n))
            continue;
        if (entryOf(play, n).controlled)
            giveAway(play, n);
        stays.append(n);
    }
    return stays;
}

void AttackLP(TablePlay &play)
{
    const int n = activeTableCard(play);
    if (n == 0)
        return;
    play.logGame(attackerText(play, entryOf(play, n)) + QStringLiteral("LP"));
}

void attackSlot(TablePlay &play, int column)
{
    const int n = activeTableCard(play);
    if (n == 0 || column < 1 || column > 5)
        return;
    // The monster the menu named when it was opened.
    const QString target =
        play.commands.state(attackSlotItem(column)).caption.value_or(attackTarget(play, column));
    if (target.isEmpty())
        return;
    play.logGame(attackerText(play, entryOf(play, n)) + target);
}

} // namespace tavlora
