#pragma once

#include "cards/card_picture.h"
#include "cards/card_record.h"
#include "net/protocol.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

namespace tavlora {

class CardDatabase;
class DuelLog;
class DuelState;
class Session;
class TableRequests;
class TableState;

// The two seats at the table. The host's cards lie in the lower half of the table numbers and
// rows, the client's in the upper, whoever looks at the table.
enum class Seat { Host, Client };
// The stacks beside each half of the table.
enum class Pile { Deck, Graveyard, Fusion };

// What one seat's piles hold as far as this program knows; a count not known is none ("?").
struct SeatPiles {
    std::optional<int> deck;
    std::optional<int> hand;
    std::optional<int> graveyard;
    std::optional<int> fusion;
    // The graveyard's top card (the one put there last), none while unknown or empty.
    std::optional<CardRecord> graveTop;
    // Its picture, composed as a table card's; null without a top card.
    QImage graveTopPicture;

    std::optional<int> count(Pile pile) const;
    // The counts and the top card; the picture follows from the top card.
    bool sameAs(const SeatPiles &other) const;
};

// The counts of both seats' draw piles, hands, graveyards and fusion decks. This player's own come
// from the zones; the opponent's follow what the opponent's own log lines say (a "Game" line that
// starts with the opponent's name), so nothing new travels for them. A watcher follows both
// duellists' lines, once it knows which name sits where. Any other speaker changes nothing.
class PileCounts : public QObject {
    Q_OBJECT
public:
    PileCounts(const TableState &table, const DuelState &duel, const Session &session,
               const DuelLog &log, TableRequests &requests, const CardDatabase &cards,
               const QString &programDir, QObject *parent = nullptr);

    const SeatPiles &seat(Seat seat) const { return m_seats[index(seat)]; }
    // The seat whose zones this program holds: the client's when it joined as the client, the
    // host's otherwise; none while it only watches.
    std::optional<Seat> ownSeat() const;
    // The picture of a pile's back (draw pile and fusion deck).
    QImage backPicture() const;
    // The menu item that opens the viewer on a seat's pile, as far as this program may look at
    // it: its own deck, graveyard and fusion deck, the opponent's graveyard (asked for); else
    // empty. A watcher looks at nothing.
    QString commandFor(Seat seat, Pile pile) const;

    // A watching program learns the duellists' names from their handshakes.
    void setDuellistName(Seat seat, const QString &name);

    // One line received from the duel, as the log wrote it (see DuelLog::chatReceived).
    void takeLine(const QString &speaker, const QString &text);
    // The opponent's graveyard as its "rg" answer listed it, first to last.
    void takeOpponentGraveyard(const QList<wire::GraveEntry> &entries);

signals:
    void changed();

private:
    // What the lines have told of one seat: the counts and the top part of the graveyard, last
    // card last, as far as it is known (the whole graveyard unless a card left it unnamed).
    struct Told {
        std::optional<int> deck;
        std::optional<int> hand;
        std::optional<int> graveyard;
        std::optional<int> fusion;
        QVector<CardRecord> graveTop;
    };

    static int index(Seat seat) { return seat == Seat::Host ? 0 : 1; }
    // The seat a line of the opponent (or, watching, of either duellist) named `name` speaks for.
    std::optional<Seat> seatNamed(const QString &text, QString *rest) const;
    void applyLine(Told &told, const QString &rest) const;
    void forget();
    void replayUnclaimed();
    // Recounts everything shown and says so when it changed.
    void update();
    SeatPiles ownPiles() const;
    SeatPiles toldPiles(const Told &told) const;
    QImage pictureOf(const CardRecord &card) const;
    CardRecord lookUp(const QString &set, const QString &name) const;
    bool isFusionCard(const QString &set, const QString &name) const;

    const TableState &m_table;
    const DuelState &m_duel;
    const Session &m_session;
    const CardDatabase &m_cards;
    const QString m_programDir;
    std::array<Told, 2> m_told;
    std::array<QString, 2> m_watchedNames;
    QStringList m_unclaimed;
    std::array<SeatPiles, 2> m_seats;
    mutable CardPictureCache m_pictures;
};

} // namespace tavlora
