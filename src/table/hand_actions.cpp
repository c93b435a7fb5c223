/*
 * Carries out the player's own commands on the draw pile and the hand: drawing one card from the
 * top of the pile, shuffling, discarding a random hand card into the graveyard, opening the viewer
 * on a zone or on the top of the pile, asking the opponent for its graveyard, and announcing the
 * hand. The commands write their lines through TablePlay's log and ask the view for changes
 * through the signals of play.requests instead of touching widgets. Drawing and looking at one's
 * own zones first mark the duel as played alone when there is no connection.
 */
#include "hand_actions.h"

#include "base/duel_state.h"
#include "base/local_user.h"
#include "base/notifier.h"
#include "base/random_source.h"
#include "base/services.h"
#include "net/message_sender.h"
#include "net/protocol.h"
#include "table/deck_actions.h"
#include "table/move_actions.h"
#include "table/table_play.h"
#include "table/table_requests.h"
#include "table/table_state.h"
#include "textio/file_util.h"

namespace tavlora {

namespace {

// Looking at one's own cards while alone marks the game as played, so that a connection or the
// deck editor cannot be opened on a half-played deck.
void markPlayedAloneIfNotConnected(TablePlay &play)
{
    if (!play.connected())
        play.duel.setPlayedAlone(true);
}

} // namespace

void drawCommand(TablePlay &play, bool show)
{
    markPlayedAloneIfNotConnected(play);
    DrawCard(play, show);
}

void DrawCard(TablePlay &play, bool show)
{
    TableState &table = play.table;
    // A deck that is not loaded is refused first, so pileSpent and roomFor are only reached with a
    // deck in place.
    if (!play.duel.DeckLoaded()) {
        play.notifier.ShowMessage(
            QStringLiteral("Please goto file then to deck and make or load a deck"));
        return;
    }
    // The wording handed to pileSpent differs with the connection; when it or roomFor stops the
    // draw, neither the pile nor the hand has been touched yet.
    if (pileSpent(play, play.connected() ? QStringLiteral(" is out of cards")
                                         : QStringLiteral(" has no more cards in their deck")))
        return;
    if (!roomFor(play, table.HandCards()))
        return;

    // After CompactDeck the top card is entry 1.
    CardRecord card = table.DeckCards()[1];
    // The card enters the hand face up and upright, whatever state its pile entry had.
    card.faceDown = false;
    card.horizontal = false;
    table.HandCards().append(card);
    // The top entry is not removed but renamed to the drawn marker; the count of cards left goes
    // down by one separately.
    table.DeckCards().modify(1, [](CardRecord &top) { top.name = CardNames::Drawn; });
    countTakenCard(play.duel);
    table.setCardsLeft(qint16(table.cardsLeft() - 1));
    // The hand's upper bound after the append is the count the log line gives.
    const int rows = table.HandCards().upperBound();

    // The draw history gets the card's name even when the log line hides it.
    play.duel.setDrawHistory(play.duel.DrawHistory() + u'(' + card.name + QStringLiteral(")\r\n"));
    if (show)
        play.logPlayer(QStringLiteral(" drew a ") + cardReference(card) +
                       QStringLiteral(" (%1 cards in hand)").arg(rows));
    else
        play.logPlayer(QStringLiteral(" drew a card (%1 in Deck, %2 cards in hand)")
                           .arg(table.cardsLeft())
                           .arg(rows));

    // The viewer is refreshed only when its mode shows the pile, which this draw just changed.
    if (table.viewMode().showsPile())
        emit play.requests.viewerRefreshRequested();
}

void shuffleCommand(TablePlay &play)
{
    ShuffleDeck(play.table, play.random);
    play.logPlayer(QStringLiteral(" shuffled the deck"));
}

void discardAtRandom(TablePlay &play)
{
    TableState &table = play.table;
    const int rows = table.HandCards().upperBound();
    // An empty hand is refused before the graveyard's room is checked.
    if (rows < 1) {
        play.notifier.ShowMessage(QStringLiteral("You have no card to Randomly Discard"));
        play.logPlayer(QStringLiteral(" has no cards in their hand to Randomly Discard"));
        return;
    }
    if (!roomFor(play, table.GraveCards()))
        return;
    // 1..rows, with rows standing for the first row: each row equally likely.
    int row = 0;
    if (rows > 1) {
        row = RandomBetween(play.random, 0, rows);
        if (row == rows)
            row = 0;
    }
    // The hand list is asked to select the row before the card is read and removed, so it marks
    // the card that goes.
    emit play.requests.handRowSelectionRequested(row);

    const CardRecord card = table.HandCards()[row + 1];
    play.logPlayer(QStringLiteral(" discards ") + cardReference(card) +
                   QStringLiteral(" at random from their hand."));
    // The card was copied before the removal, so the graveyard gets it intact.
    table.GraveCards().append(card);
    table.HandCards().removeAt(row + 1);
}

void lookAtZone(TablePlay &play, ZoneToView zone)
{
    markPlayedAloneIfNotConnected(play);
    ViewMode mode;
    QString line;
    switch (zone) {
    case ZoneToView::Deck:
        mode = ViewMode::Zone::Deck;
        line = QStringLiteral(" is looking at their deck");
        break;
    case ZoneToView::Fusion:
        mode = ViewMode::Zone::Fusion;
        line = QStringLiteral(" is looking at their fusion deck");
        break;
    case ZoneToView::Graveyard:
        mode = ViewMode::Zone::Graveyard;
        line = QStringLiteral(" is looking at their graveyard");
        break;
    }
    // The viewer is asked to close while the old mode is still set; only then does the mode change
    // and the viewer get requested again.
    emit play.requests.viewerCloseRequested();
    play.table.setViewMode(mode);
    play.logPlayer(line);
    emit play.requests.viewerRequested();
}

void searchOppGraveyard(TablePlay &play)
{
    if (!play.connected()) {
        play.notifier.ShowMessage(
            QStringLiteral("You must be connected to another player to use this option."));
        return;
    }
    // Only the request goes out; the answer comes back as a wire::Graveyard message, shown by
    // showGraveyard.
    play.sender.SendToOpponent(wire::encode(wire::AskGraveyard{}));
    play.logPlayer(QStringLiteral(" is requesting to look at Opponents Graveyard"));
}

void viewTopCards(TablePlay &play)
{
    TableState &table = play.table;
    const qint16 cardsLeft = table.cardsLeft();
    if (cardsLeft == 0) {
        play.notifier.ShowMessage(
            QStringLiteral("Either you need to draw your first card OR you are out of cards"));
        return;
    }
    const std::optional<QString> answer = play.notifier.prompt().askText(
        QStringLiteral("How many do you want to see of the top of your deck?\r\n"
                       "You can pick between 1 and %1")
            .arg(cardsLeft),
        Notifier::questionCaption(), QStringLiteral("5"));
    // Cancelling or leaving the answer blank returns without a message.
    if (!answer || answer->trimmed().isEmpty())
        return;
    if (!IsWholeNumber(*answer)) {
        play.notifier.ShowMessage(QStringLiteral("Numbers Only!"));
        return;
    }
    const qint16 count = toWholeNumber(*answer);
    // An answer of "0" passes the number check and returns silently here.
    if (count <= 0)
        return;
    // With 3 cards left, an answer of 5 gets "You can only view 3 Cards MAX" and nothing is shown.
    if (count > cardsLeft) {
        play.notifier.ShowMessage(QStringLiteral("You can only view %1 Cards MAX").arg(cardsLeft));
        return;
    }
    // An open viewer is not closed first: it shows the top of the pile instead, as it stands.
    table.setViewMode(ViewMode::topOfDeck(count));
    // The log repeats the answer as typed, not the parsed count.
    play.logPlayer(QStringLiteral(" is viewing ") + *answer +
                   QStringLiteral(" cards off the top of their Deck"));
    emit play.requests.viewerRequested();
}

void showHand(TablePlay &play)
{
    const QVector<CardRecord> hand = play.table.HandCards().cards();
    if (hand.isEmpty()) {
        play.logPlayer(QStringLiteral(" has no cards in their hand"));
        return;
    }
    play.logPlayer(QStringLiteral(" has the following cards in their hand:"));
    const QString separator = QStringLiteral(", ");
    QString line;
    // Every third card ends a log line with its trailing separator cut, so 7 cards give lines of
    // 3, 3 and 1.
    for (qsizetype i = 0; i < hand.size(); ++i) {
        line += cardReference(hand[i]) + separator;
        if ((i + 1) % 3 == 0) {
            line.chop(separator.size());
            play.logGame(line);
            line.clear();
        }
    }
    // With 6 cards the line is empty after the loop and nothing more is logged.
    if (line.size() > separator.size()) {
        line.chop(separator.size());
        play.logGame(line);
    }
}

} // namespace tavlora
