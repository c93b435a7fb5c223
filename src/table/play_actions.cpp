/*
 * Puts the player's cards onto the table and tells the opponent what changed. Each action first
 * changes the table through the model that TablePlay provides (applyPutDown, assignZone,
 * placeInZone) and only then sends wire messages that read the updated table. A watcher's
 * put-downs are always treated as mirrors, so nothing is announced for them.
 */
#include "play_actions.h"

#include "base/duel_state.h"
#include "base/local_user.h"
#include "base/random_source.h"
#include "cards/card_database.h"
#include "cards/card_panel.h"
#include "cards/card_picture.h"
#include "net/message_sender.h"
#include "table/card_image.h"
#include "table/table_apply.h"
#include "table/table_play.h"
#include "table/table_state.h"

#include <optional>

namespace tavlora {

namespace {

QString number(int n)
{
    return QString::number(n);
}

void sendPlace(TablePlay &play, int n, QPoint place)
{
    play.sender.SendToOpponent(wire::encode(wire::Place{n, double(place.x()), double(place.y())}));
}

void sendZone(TablePlay &play, int n)
{
    // Sends the row and column the table now holds for card n, so it has to follow the zone
    // assignment.
    const CardRecord &entry = play.table.TableCards()[n];
    play.sender.SendToOpponent(wire::encode(wire::ZoneCell{n, entry.row, entry.column}));
}

// What the opponent is told of an own card that landed on the table, in the order its table
// expects: the card (never the name of a face-down one), its face, where it landed and its zone,
// its side, then where it lies in that zone.
void announcePutDown(TablePlay &play, const CardRecord &card, QPoint landing)
{
    const int n = card.tableNo;
    // A face-down card goes out as a back, so its name never leaves this program; its face message
    // comes before its place, while a face-up card's face comes after the log line.
    if (card.faceDown) {
        play.sender.SendToOpponent(
            wire::encode(wire::PutDown{n, CardNames::Back, CardNames::Extras}));
        play.sender.SendToOpponent(wire::encode(wire::Face{n, true}));
        sendPlace(play, n, landing);
        sendZone(play, n);
    } else {
        play.sender.SendToOpponent(wire::encode(wire::PutDown{n, card.name, card.set}));
        sendPlace(play, n, landing);
        sendZone(play, n);
        play.logGame(play.user.UserName + QStringLiteral(" has put down a ") + cardReference(card));
        play.sender.SendToOpponent(wire::encode(wire::Face{n, false}));
    }
    if (card.horizontal) {
        if (!card.faceDown)
            play.logGame(play.user.UserName + QStringLiteral(" turned ") + cardReference(card) +
                         QStringLiteral(" horizontal"));
        play.sender.SendToOpponent(wire::encode(wire::Side{n, true}));
    }
    // The second place and zone give the slot the card settled in, which can differ from the
    // landing point sent earlier.
    sendPlace(play, n, play.table.slot(n).rect.topLeft());
    sendZone(play, n);
}

} // namespace

void playFromHand(TablePlay &play, int row, PlayMode mode)
{
    Zone &hand = play.table.HandCards();
    // Hand rows count from 0 and the zone's keys from 1, so row 0 is key 1.
    const int k = row + 1;
    if (!hand.contains(k) || !canLieOnTable(hand[k]))
        return;
    const bool faceDown = mode != PlayMode::FaceUp;
    // The flags are set on the hand entry before PutCardOnTable copies it through its by-value
    // parameter.
    hand.modify(k, [&](CardRecord &card) {
        card.faceDown = faceDown;
        card.horizontal = mode == PlayMode::FaceDownSideways;
    });
    PutCardOnTable(play, hand[k], Origin::Own);
    // Face-down plays reset the hand entry to face up and upright before it is removed.
    if (faceDown) {
        hand.modify(k, [](CardRecord &card) {
            card.faceDown = false;
            card.horizontal = false;
        });
    }
    hand.removeAt(k);
    const QString rows = number(hand.upperBound());
    // A face-up play is logged by announcePutDown, which names the card.
    if (mode == PlayMode::FaceDown)
        play.logGame(play.user.UserName +
                     QStringLiteral(" placed a card from their hand face down (") + rows +
                     QStringLiteral(" in hand)"));
    else if (mode == PlayMode::FaceDownSideways)
        play.logGame(play.user.UserName +
                     QStringLiteral(" placed a card from their hand face down and horizontal (") +
                     rows + QStringLiteral(" in hand)"));
}

void dropHandCard(TablePlay &play, int selectedRow, const QString &name, bool faceDown)
{
    const Zone &hand = play.table.HandCards();
    // The dragged name must still match the selected row's card, or the drop is ignored.
    if (!hand.contains(selectedRow + 1) || hand[selectedRow + 1].name != name)
        return;
    playFromHand(play, selectedRow, faceDown ? PlayMode::FaceDown : PlayMode::FaceUp);
}

void PutCardOnTable(TablePlay &play, CardRecord card, Origin origin)
{
    // A watcher holds no card: whatever it puts down mirrors a duellist's.
    if (play.watching())
        origin = Origin::Opponent;
    const int n = card.tableNo;
    // The point the opponent is told first: the slot's current top left for a card already shown,
    // otherwise NewCardPlace.
    const QPoint landing = play.table.ControlExists(n) && play.table.slot(n).visible
                               ? play.table.slot(n).rect.topLeft()
                               : NewCardPlace;
    TableModel model = play.model();
    // When the model refuses the card, nothing is sent or shown.
    if (!applyPutDown(model, card, origin))
        return;
    if (origin == Origin::Own)
        announcePutDown(play, play.table.TableCards()[n], landing);
    showPutDown(play, n);
}

void showPutDown(TablePlay &play, int n)
{
    ShowCardInfo(play.table.TableCards()[n], play.lastCardPlayed);
    play.duel.setActiveCard(qint16(n));
}

void AssignZone(TablePlay &play, int n)
{
    TableModel model = play.model();
    assignZone(model, n);
    // Only table numbers from 1 to MaxTableNo are sent.
    if (n >= 1 && n <= TableGeometry::MaxTableNo)
        sendZone(play, n);
}

void PlaceInZone(TablePlay &play, int n)
{
    TableModel model = play.model();
    placeInZone(model, n);
    // Only a card with a slot that this player controls is announced.
    if (play.table.ControlExists(n) && play.table.TableCards().contains(n) &&
        play.table.TableCards()[n].controlled) {
        sendPlace(play, n, play.table.slot(n).rect.topLeft());
        sendZone(play, n);
    }
}

} // namespace tavlora
