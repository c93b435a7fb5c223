#include "pile_counts.h"

#include "base/command_names.h"
#include "base/duel_state.h"
#include "cards/card_database.h"
#include "chat/duel_log.h"
#include "net/session.h"
#include "table/table_apply.h"
#include "table/table_requests.h"
#include "table/table_state.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace tavlora {

std::optional<int> SeatPiles::count(Pile pile) const
{
    switch (pile) {
    case Pile::Deck:
        return deck;
    case Pile::Graveyard:
        return graveyard;
    case Pile::Fusion:
        return fusion;
    }
    return {};
}

bool SeatPiles::sameAs(const SeatPiles &other) const
{
    return deck == other.deck && hand == other.hand && graveyard == other.graveyard &&
           fusion == other.fusion && graveTop == other.graveTop;
}

namespace {

int liveCount(const Zone &zone)
{
    const QVector<CardRecord> cards = zone.cards();
    return int(std::count_if(cards.begin(), cards.end(), isLiveCard));
}

// A count moved by a line. It may go below 0 for a moment: a card put down face up is counted
// out of the hand until the next line says it came from a pile (shown as 0 meanwhile).
void step(std::optional<int> &count, int by)
{
    if (count)
        count = std::clamp(*count + by, -Zone::MaxUpperBound, Zone::MaxUpperBound);
}

std::optional<int> atLeastNone(std::optional<int> count)
{
    if (count)
        return std::max(*count, 0);
    return count;
}

// The table's lines that no seat claimed yet, kept for when their speaker is named.
constexpr qsizetype MaxUnclaimed = 32;

// A count a line states: a few digits, no more than a zone can hold.
int stated(const QRegularExpressionMatch &match, int group)
{
    return std::min(match.captured(group).toInt(), Zone::MaxUpperBound);
}

// A card reference as the table's lines write it (cardReference). Names may hold apostrophes;
// the set code, letters and digits only, ends the reference.
const QString Card = QStringLiteral(R"(\{card='(.+)' set='([A-Za-z0-9]*)'\})");
const QString Count = QStringLiteral(R"((\d{1,3}))");

} // namespace

PileCounts::PileCounts(const TableState &table, const DuelState &duel, const Session &session,
                       const DuelLog &log, TableRequests &requests, const CardDatabase &cards,
                       const QString &programDir, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_duel(duel)
    , m_session(session)
    , m_cards(cards)
    , m_programDir(programDir)
{
    for (const Zone *zone :
         {&table.DeckCards(), &table.HandCards(), &table.GraveCards(), &table.FusionCards()})
        connect(zone, &Zone::changed, this, &PileCounts::update);
    connect(&log, &DuelLog::chatReceived, this,
            [this](const QString &speaker, const QString &text, DuelLog::ChatFrom from) {
                // A watcher's chat is never a duellist's word on its cards.
                if (from == DuelLog::ChatFrom::Opponent)
                    takeLine(speaker, text);
            });
    connect(&requests, &TableRequests::opponentGraveyardReceived, this,
            &PileCounts::takeOpponentGraveyard);
    // A new connection, a reset or watching instead: what was told belongs to another duel.
    connect(&session, &Session::modeChanged, this, [this] { forget(); });
    connect(&session, &Session::watcherModeChanged, this, [this] { forget(); });
    connect(&duel, &DuelState::opponentNameChanged, this, [this] {
        // A watcher hears both duellists' handshakes; its seats are named apart.
        if (m_session.WatcherMode())
            return;
        m_told = {};
        replayUnclaimed();
    });
    update();
}

std::optional<Seat> PileCounts::ownSeat() const
{
    if (m_session.WatcherMode())
        return {};
    return m_session.mode() == ConnectionMode::Client ? Seat::Client : Seat::Host;
}

QString PileCounts::commandFor(Seat seat, Pile pile) const
{
    const std::optional<Seat> own = ownSeat();
    if (!own)
        return {};
    if (seat != *own)
        return pile == Pile::Graveyard ? QString(cmd::SearchOppGraveyard) : QString();
    switch (pile) {
    case Pile::Deck:
        return cmd::SearchDeck;
    case Pile::Graveyard:
        return cmd::SearchTrash;
    case Pile::Fusion:
        return cmd::SearchFusionDeck;
    }
    return {};
}

void PileCounts::setDuellistName(Seat seat, const QString &name)
{
    m_watchedNames[size_t(index(seat))] = name;
    replayUnclaimed();
}

void PileCounts::replayUnclaimed()
{
    // A client says that it loaded its deck before its handshake names it.
    const QStringList lines = std::exchange(m_unclaimed, {});
    for (const QString &text : lines)
        takeLine(QStringLiteral("Game"), text);
    update();
}

std::optional<Seat> PileCounts::seatNamed(const QString &text, QString *rest) const
{
    std::optional<Seat> found;
    qsizetype length = 0;
    const auto consider = [&](Seat seat, const QString &name) {
        // Of two names that start the line alike, the longer one is the speaker's.
        if (!name.isEmpty() && name.size() > length && text.startsWith(name, Qt::CaseInsensitive)) {
            found = seat;
            length = name.size();
        }
    };
    if (const std::optional<Seat> own = ownSeat()) {
        if (m_session.mode() != ConnectionMode::Alone)
            consider(*own == Seat::Host ? Seat::Client : Seat::Host, m_duel.OpponentName());
    } else {
        consider(Seat::Host, m_watchedNames[0]);
        consider(Seat::Client, m_watchedNames[1]);
    }
    if (found)
        *rest = text.mid(length);
    return found;
}

void PileCounts::takeLine(const QString &speaker, const QString &text)
{
    // Only the table's own lines tell of cards; a duellist's program writes them under "Game",
    // starting with the duellist's name.
    if (speaker.compare(QStringLiteral("Game"), Qt::CaseInsensitive) != 0)
        return;
    QString rest;
    const std::optional<Seat> seat = seatNamed(text, &rest);
    if (!seat) {
        m_unclaimed.append(text);
        if (m_unclaimed.size() > MaxUnclaimed)
            m_unclaimed.removeFirst();
        return;
    }
    applyLine(m_told[size_t(index(*seat))], rest);
    update();
}

void PileCounts::applyLine(Told &told, const QString &rest) const
{
    using Apply = std::function<void(const PileCounts &, Told &, const QRegularExpressionMatch &)>;
    struct Rule {
        QRegularExpression pattern;
        Apply apply;
    };
    const auto cardOf = [](const PileCounts &self, const QRegularExpressionMatch &m) {
        return self.lookUp(m.captured(2), m.captured(1));
    };
    // A card into the graveyard becomes its top; a card out of it is taken from the part known.
    const auto intoGraveyard = [](Told &t, const CardRecord &card) {
        step(t.graveyard, 1);
        t.graveTop.append(card);
        if (t.graveTop.size() > Zone::MaxUpperBound)
            t.graveTop.removeFirst();
    };
    const auto outOfGraveyard = [](Told &t, const CardRecord *card) {
        step(t.graveyard, -1);
        if (!card) {
            t.graveTop.clear(); // which one left is not said
            return;
        }
        for (qsizetype i = t.graveTop.size() - 1; i >= 0; --i) {
            if (t.graveTop[i].name == card->name && t.graveTop[i].set == card->set) {
                t.graveTop.removeAt(i);
                return;
            }
        }
    };
    const auto rule = [](const QString &pattern, Apply apply) {
        return Rule{QRegularExpression(u'^' + pattern + u'$'), std::move(apply)};
    };
    // The lines of the table's actions (hand_actions, move_actions, play_actions, card_viewer,
    // deck_actions, message_handlers, the deck loader and the soft reset) that move a pile's card
    // or state a count. A count a line states is taken as it is; a line that moves one card
    // without a count moves the count by one.
    static const std::vector<Rule> rules = {
        rule(QStringLiteral(" loaded their deck \\(%1 in Deck, %1 in fusion\\)").arg(Count),
             [](const PileCounts &, Told &t, const QRegularExpressionMatch &m) {
                 t = Told{};
                 t.deck = stated(m, 1);
                 t.fusion = stated(m, 2);
                 t.hand = 0;
                 t.graveyard = 0;
             }),
        rule(QStringLiteral("`s Game was Soft Reset!"),
             [](const PileCounts &, Told &t, const QRegularExpressionMatch &) {
                 t = Told{};
                 t.deck = t.hand = t.graveyard = t.fusion = 0;
             }),
        rule(QStringLiteral(" drew a card \\(%1 in Deck, %1 cards in hand\\)").arg(Count),
             [](const PileCounts &, Told &t, const QRegularExpressionMatch &m) {
                 t.deck = stated(m, 1);
                 t.hand = stated(m, 2);
             }),
        rule(QStringLiteral(" (?:drew a %1|put %1 in their hand from Deck) \\(%2 cards in hand\\)")
                 .arg(Card, Count),
             [](const PileCounts &, Told &t, const QRegularExpressionMatch &m) {
                 step(t.deck, -1);
                 t.hand = stated(m, 5);
             }),
        rule(QStringLiteral(" put %1 in their hand from Graveyard \\(%2 cards in hand\\)")
                 .arg(Card, Count),
             [=](const PileCounts &self, Told &t, const QRegularExpressionMatch &m) {
                 const CardRecord card = cardOf(self, m);
                 outOfGraveyard(t, &card);
                 t.hand = stated(m, 3);
             }),
        rule(QStringLiteral(" placed a card from their hand face down(?: and horizontal)? "
                            "\\(%1 in hand\\)")
                 .arg(Count),
             [](const PileCounts &, Told &t, const QRegularExpressionMatch &m) {
                 t.hand = stated(m, 1);
             }),
        // A card put down face up, from the hand unless the line after it says from where.
        rule(
            QStringLiteral(" has put down a %1").arg(Card),
            [](const PileCounts &, Told &t, const QRegularExpressionMatch &) { step(t.hand, -1); }),
        rule(QStringLiteral(" put (?:%1|(a Face Down card)) from (their deck|the Graveyard|"
                            "their fusion deck) into play")
                 .arg(Card),
             [=](const PileCounts &self, Told &t, const QRegularExpressionMatch &m) {
                 const bool faceUp = m.captured(3).isEmpty();
                 if (faceUp)
                     step(t.hand, 1); // it was not the hand's after all
                 const QString from = m.captured(4);
                 if (from == QStringLiteral("their deck")) {
                     step(t.deck, -1);
                 } else if (from == QStringLiteral("their fusion deck")) {
                     step(t.fusion, -1);
                 } else {
                     const CardRecord card = faceUp ? cardOf(self, m) : CardRecord{};
                     outOfGraveyard(t, faceUp ? &card : nullptr);
                 }
             }),
        // From the table: a fusion card goes back to the fusion deck under the same words.
        rule(QStringLiteral(" put %1 into the graveyard").arg(Card),
             [=](const PileCounts &self, Told &t, const QRegularExpressionMatch &m) {
                 if (self.isFusionCard(m.captured(2), m.captured(1)))
                     step(t.fusion, 1);
                 else
                     intoGraveyard(t, cardOf(self, m));
             }),
        rule(QStringLiteral(" (?:put %1 from their hand into the graveyard|discards %1 at random "
                            "from their hand\\.)")
                 .arg(Card),
             [=](const PileCounts &self, Told &t, const QRegularExpressionMatch &m) {
                 step(t.hand, -1);
                 const bool put = m.capturedStart(1) >= 0;
                 intoGraveyard(t, self.lookUp(m.captured(put ? 2 : 4), m.captured(put ? 1 : 3)));
             }),
        rule(QStringLiteral(" returned .* to their hand\\."),
             [](const PileCounts &, Told &t, const QRegularExpressionMatch &) { step(t.hand, 1); }),
        rule(QStringLiteral(" returned .* to thier fusion deck\\."),
             [](const PileCounts &, Told &t, const QRegularExpressionMatch &) {
                 step(t.fusion, 1);
             }),
        rule(QStringLiteral(" put %1 from their hand to the top of the deck").arg(Card),
             [](const PileCounts &, Told &t, const QRegularExpressionMatch &) {
                 step(t.hand, -1);
                 step(t.deck, 1);
             }),
        rule(QStringLiteral(" has no cards in their Graveyard"),
             [](const PileCounts &, Told &t, const QRegularExpressionMatch &) {
                 t.graveyard = 0;
                 t.graveTop.clear();
             }),
        rule(QStringLiteral(" has no cards in their hand(?: to Randomly Discard)?"),
             [](const PileCounts &, Told &t, const QRegularExpressionMatch &) { t.hand = 0; }),
        rule(QStringLiteral(" (?:is out of cards|has no more cards in their deck)"),
             [](const PileCounts &, Told &t, const QRegularExpressionMatch &) { t.deck = 0; }),
    };
    for (const Rule &r : rules) {
        const QRegularExpressionMatch match = r.pattern.match(rest);
        if (match.hasMatch()) {
            r.apply(*this, told, match);
            return;
        }
    }
}

void PileCounts::takeOpponentGraveyard(const QList<wire::GraveEntry> &entries)
{
    const std::optional<Seat> own = ownSeat();
    if (!own)
        return; // a watcher cannot tell whose graveyard passed by
    Told &told = m_told[size_t(index(*own == Seat::Host ? Seat::Client : Seat::Host))];
    told.graveTop.clear();
    for (const wire::GraveEntry &entry :
         entries.first(std::min<qsizetype>(entries.size(), Zone::MaxUpperBound)))
        told.graveTop.append(lookUp(entry.set, entry.name));
    told.graveyard = int(told.graveTop.size());
    update();
}

void PileCounts::forget()
{
    m_told = {};
    m_unclaimed.clear();
    if (!m_session.WatcherMode())
        m_watchedNames = {};
    update();
}

SeatPiles PileCounts::ownPiles() const
{
    SeatPiles piles;
    piles.deck = liveCount(m_table.DeckCards());
    piles.hand = m_table.HandCards().upperBound();
    piles.graveyard = liveCount(m_table.GraveCards());
    piles.fusion = liveCount(m_table.FusionCards());
    const QVector<CardRecord> grave = m_table.GraveCards().cards();
    const auto top = std::find_if(grave.rbegin(), grave.rend(), isLiveCard);
    if (top != grave.rend()) {
        CardRecord card = *top;
        card.faceDown = false;
        card.horizontal = false;
        piles.graveTop = card;
    }
    return piles;
}

SeatPiles PileCounts::toldPiles(const Told &told) const
{
    SeatPiles piles;
    piles.deck = atLeastNone(told.deck);
    piles.hand = atLeastNone(told.hand);
    piles.graveyard = atLeastNone(told.graveyard);
    piles.fusion = atLeastNone(told.fusion);
    if (!told.graveTop.isEmpty() && told.graveyard.value_or(0) > 0)
        piles.graveTop = told.graveTop.last();
    return piles;
}

void PileCounts::update()
{
    const std::optional<Seat> own = ownSeat();
    bool changedAny = false;
    for (const Seat seat : {Seat::Host, Seat::Client}) {
        SeatPiles piles = own == seat ? ownPiles() : toldPiles(m_told[size_t(index(seat))]);
        SeatPiles &shown = m_seats[size_t(index(seat))];
        if (piles.sameAs(shown))
            continue;
        // Composing reads the card's pictures: only for a new top card.
        if (piles.graveTop == shown.graveTop)
            piles.graveTopPicture = shown.graveTopPicture;
        else if (piles.graveTop)
            piles.graveTopPicture = pictureOf(*piles.graveTop);
        shown = piles;
        changedAny = true;
    }
    if (changedAny)
        emit changed();
}

QImage PileCounts::backPicture() const
{
    CardRecord back;
    back.name = CardNames::Back;
    back.faceDown = true;
    return pictureOf(back);
}

QImage PileCounts::pictureOf(const CardRecord &card) const
{
    return m_pictures.compose(m_programDir, card, false, QImage());
}

CardRecord PileCounts::lookUp(const QString &set, const QString &name) const
{
    // What a peer names reaches the set files only when it could be a card.
    CardRecord card = isCardName(name, set) ? m_cards.LoadCardInfo(set, name, false) : CardRecord{};
    card.name = name;
    card.set = set;
    return card;
}

bool PileCounts::isFusionCard(const QString &set, const QString &name) const
{
    return isCardName(name, set) &&
           isTrueText(m_cards.cardValue(set, name, QStringLiteral("fusion")));
}

} // namespace tavlora
