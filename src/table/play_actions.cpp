#include "play_actions.h"

#include "base/duel_state.h"
#include "base/local_user.h"
#include "base/random_source.h"
#include "cards/card_database.h"
#include "cards/card_panel.h"
#include "cards/card_picture.h"
#include "net/message_sender.h"
#include "table/card_image.h"
#include "table/table_play.h"
#include "table/table_state.h"

#include <optional>

namespace tavlora {

namespace {

// New cards appear here before their zone is known.
constexpr QPoint NewCardPlace{100, 100};
// A card that lands exactly on another is moved to a random point of this lattice.
constexpr int StaggerStep = 500;
constexpr int StaggerSteps = 5;

QString number(int n)
{
    return QString::number(n);
}

void sendPlace(TablePlay &play, int n)
{
    const QRect rect = play.table.slot(n).rect;
    play.sender.SendToOpponent(
        wire::encode(wire::Place{n, double(rect.left()), double(rect.top())}));
}

void sendZone(TablePlay &play, int n)
{
    const CardRecord &entry = play.table.TableCards()[n];
    play.sender.SendToOpponent(wire::encode(wire::ZoneCell{n, entry.row, entry.column}));
}

bool canLieOnTable(const CardRecord &card)
{
    // Number 0 names the template controls, never a card.
    return !card.name.isEmpty() && card.tableNo >= 1 && card.tableNo <= TableGeometry::MaxTableNo;
}

} // namespace

void playFromHand(TablePlay &play, int row, PlayMode mode)
{
    Zone &hand = play.table.HandCards();
    const int k = row + 1;
    if (!hand.contains(k) || !canLieOnTable(hand[k]))
        return;
    const bool faceDown = mode != PlayMode::FaceUp;
    hand.modify(k, [&](CardRecord &card) {
        card.faceDown = faceDown;
        card.horizontal = mode == PlayMode::FaceDownSideways;
    });
    bool remote = false;
    PutCardOnTable(play, hand[k], remote);
    if (faceDown) {
        hand.modify(k, [](CardRecord &card) {
            card.faceDown = false;
            card.horizontal = false;
        });
    }
    hand.removeAt(k);
    const QString rows = number(hand.upperBound());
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
    if (!hand.contains(selectedRow + 1) || hand[selectedRow + 1].name != name)
        return;
    playFromHand(play, selectedRow, faceDown ? PlayMode::FaceDown : PlayMode::FaceUp);
}

void PutCardOnTable(TablePlay &play, CardRecord card, bool &remote)
{
    TableState &table = play.table;
    const int n = card.tableNo;
    if (play.watching())
        remote = true;
    if (!canLieOnTable(card) || !table.EnsureTableSlot(n))
        return;
    table.TableCards().set(n, card);
    if (!table.slot(n).visible)
        table.updateSlot(n, [](TableSlot &s) { s.rect.moveTopLeft(NewCardPlace); });

    // The caption's name for a mirror: the opponent's, until its face is told.
    QString shownName;
    if (remote) {
        if (card.name == CardNames::Back)
            card.name = CardNames::FaceDown;
        // The mirror is rebuilt from the set file; its table state (face, side, zone, counters)
        // comes with the opponent's next messages.
        CardRecord mirror = play.cards.LoadCardInfo(card.set, card.name, false);
        mirror.tableNo = qint16(n);
        table.TableCards().set(n, mirror);
        shownName = card.name;
    } else {
        // Counters stay with the table: a card back from the hand or the graveyard has none,
        // as its mirror, which starts at none, shows.
        table.TableCards().modify(n, [](CardRecord &entry) {
            entry.controlled = true;
            entry.counters = 0;
        });
        if (card.faceDown) {
            // The opponent never learns a face-down card.
            play.sender.SendToOpponent(
                wire::encode(wire::PutDown{n, CardNames::Back, CardNames::Extras}));
            play.sender.SendToOpponent(wire::encode(wire::Face{n, true}));
            sendPlace(play, n);
            AssignZone(play, n);
        } else {
            play.sender.SendToOpponent(wire::encode(wire::PutDown{n, card.name, card.set}));
            sendPlace(play, n);
            AssignZone(play, n);
            play.logGame(play.user.UserName + QStringLiteral(" has put down a ") +
                         cardReference(card));
            play.sender.SendToOpponent(wire::encode(wire::Face{n, false}));
        }
    }

    const CardRecord entry = table.TableCards()[n];
    if (entry.horizontal) {
        table.updateSlot(n, [](TableSlot &s) { s.rect.setSize(s.rect.size().transposed()); });
        if (!entry.faceDown)
            play.logGame(play.user.UserName + QStringLiteral(" turned ") + cardReference(entry) +
                         QStringLiteral(" horizontal"));
        play.sender.SendToOpponent(wire::encode(wire::Side{n, true}));
    }
    PlaceInZone(play, n);
    ShowCardInfo(entry, play.lastCardPlayed);
    showLandedCard(table, play.programDir, n, shownName);
    play.duel.setActiveCard(qint16(n));
}

void AssignZone(TablePlay &play, int n)
{
    TableState &table = play.table;
    if (n < 1 || n > TableGeometry::MaxTableNo)
        return;
    const QString type = table.TableCards()[n].type.toLower();
    const bool client = play.isClient();
    const bool magicOrTrap = type == QStringLiteral("magic") || type == QStringLiteral("trap");
    int row = magicOrTrap ? (client ? 0 : 3) : (client ? 1 : 2);
    std::optional<int> column;
    if (type == QStringLiteral("field")) {
        // The field zone lies at the player's outer end of the monster row; it is not a grid zone.
        row = client ? 1 : 2;
        column = client ? 6 : 0;
    } else {
        for (int c = TableGeometry::FirstZoneColumn; c <= TableGeometry::LastZoneColumn; ++c) {
            if (table.ZoneGrid(row, c) < 1) {
                column = c;
                table.setZoneGrid(row, c, qint16(n));
                break;
            }
        }
    }
    // With the row full the card keeps the column it carries.
    table.TableCards().modify(n, [&](CardRecord &entry) {
        entry.row = qint16(row);
        if (column)
            entry.column = qint16(*column);
    });
    sendZone(play, n);
}

void PlaceInZone(TablePlay &play, int n)
{
    TableState &table = play.table;
    if (!table.ControlExists(n) || !table.TableCards().contains(n))
        return;
    const CardRecord &entry = table.TableCards()[n];
    QPoint place = table.slot(n).rect.topLeft();
    // A row or column from outside the grid leaves that coordinate where it is.
    if (entry.row >= 0 && entry.row < TableGeometry::Rows)
        place.setY(TableGeometry::RowTop[size_t(entry.row)]);
    if (entry.column >= 0 && entry.column < TableGeometry::Columns)
        place.setX(TableGeometry::ColumnLeft[size_t(entry.column)]);
    for (int i = 0; i <= TableGeometry::MaxTableNo; ++i) {
        if (i == n || !table.ControlExists(i) || table.slot(i).rect.topLeft() != place)
            continue;
        // Two separate draws, the top first.
        place.setY(StaggerStep * RandomBetween(play.random, 1, StaggerSteps));
        place.setX(StaggerStep * RandomBetween(play.random, 1, StaggerSteps));
    }
    table.updateSlot(n, [place](TableSlot &s) { s.rect.moveTopLeft(place); });
    if (entry.controlled) {
        sendPlace(play, n);
        sendZone(play, n);
    }
}

void FreeZone(TableState &table, int n)
{
    const CardRecord &entry = table.TableCards()[n];
    if (table.ZoneGrid(entry.row, entry.column) == n)
        table.setZoneGrid(entry.row, entry.column, -1);
}

} // namespace tavlora
