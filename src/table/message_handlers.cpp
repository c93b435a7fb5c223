#include "message_handlers.h"

#include "base/duel_state.h"
#include "base/local_user.h"
#include "base/services.h"
#include "cards/card_database.h"
#include "cards/card_panel.h"
#include "cards/card_picture.h"
#include "chat/duel_log.h"
#include "net/dispatcher.h"
#include "net/message_sender.h"
#include "table/card_image.h"
#include "table/card_viewer.h"
#include "table/duel_actions.h"
#include "table/play_actions.h"
#include "table/resync.h"
#include "table/table_apply.h"
#include "table/table_play.h"
#include "table/table_requests.h"
#include "table/table_state.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace tavlora {

namespace {

// A table number's controls are made only once every field has passed, so a rejected message
// changes nothing.
bool open(TablePlay &play, int n)
{
    return play.table.EnsureTableSlot(n);
}

// A card lies on the table under this number.
bool onTable(const TablePlay &play, int n)
{
    return play.table.ControlExists(n) && play.table.slot(n).visible;
}

CardRecord entryOf(const TablePlay &play, int n)
{
    return play.table.TableCards()[n];
}

// The last-card panel takes the colour of a card whose face, side or name changed.
void showKind(TablePlay &play, int n)
{
    play.lastCardPlayed.setBackgroundColor(tableKindColor(entryOf(play, n)));
}

// Asks the owner for a card known here only as face down.
void askIdentityIfUnseen(TablePlay &play, int n)
{
    if (entryOf(play, n).name == CardNames::FaceDown)
        play.sender.SendToOpponent(wire::encode(wire::AskIdentity{n}));
}

void putDown(TablePlay &play, const wire::PutDown &m)
{
    TableModel model = play.model();
    if (applyPutDown(model, m))
        showPutDown(play, m.tableNo);
}

void flip(TablePlay &play, const wire::Face &m)
{
    TableModel model = play.model();
    if (!applyFace(model, m, Origin::Opponent))
        return;
    showKind(play, m.tableNo);
    // Face up it may be seen; face down its owner would not tell.
    if (!m.faceDown)
        askIdentityIfUnseen(play, m.tableNo);
}

void turn(TablePlay &play, const wire::Side &m)
{
    TableModel model = play.model();
    if (applySide(model, m))
        showKind(play, m.tableNo);
}

// The opponent's table changes that need nothing but the table.
template <class M, bool (*apply)(TableModel &, const M &)> void change(TablePlay &play, const M &m)
{
    TableModel model = play.model();
    apply(model, m);
}

void control(TablePlay &play, const wire::Control &m)
{
    const int n = m.tableNo;
    const bool senderTakes = m.senderTakes;
    // Only a card on the table changes hands: one that left it meanwhile (the two players' soft
    // resets crossing on the wire) is neither taken nor given a zone.
    if (!onTable(play, n))
        return;
    // One of this player's own cards (a card of the opponent's taken back has no secret).
    const bool takenFromMe = senderTakes && entryOf(play, n).controlled && play.ownsTableNo(n);
    // A watcher holds no card: a card given away by either duellist stays a mirror there, or the
    // watcher would ignore its later flips and removal as if it were its own.
    const bool mine = !senderTakes && !play.watching();
    play.table.TableCards().modify(n, [mine](CardRecord &c) { c.controlled = mine; });
    if (mine) {
        // The card comes over to this player's side, as a card taken does: a cell here, told
        // to the giver by "m2~".
        FreeZone(play.table, n);
        AssignZone(play, n);
        askIdentityIfUnseen(play, n);
    }
    // The taker may look at the card, face down or not; this player is told, once for a face-down
    // card, and the card keeps the mark of it.
    if (takenFromMe && (!entryOf(play, n).faceDown || play.table.markSeenByOpponent(n)))
        play.log.AddToLog(play.duel.OpponentName() + QStringLiteral(" took control of your ") +
                              cardReference(entryOf(play, n)),
                          QStringLiteral("Game"), false);
    refreshSlotLook(play.table, play.programDir, n);
}

// Answers to one kind of question within the current second of the clock, at most
// MaxAnswersPerSecond: a peer asking in a loop would otherwise have this program write to it (and
// log) for every question.
class AnswerRate {
public:
    explicit AnswerRate(const Clock &clock)
        : m_clock(clock)
    {}

    // Whether one more answer may be given now; counts it when so.
    bool take()
    {
        const QDateTime now = m_clock.now();
        if (!m_second.isValid() || now < m_second || m_second.msecsTo(now) >= 1000) {
            m_second = now;
            m_given = 0;
        }
        if (m_given >= MaxAnswersPerSecond)
            return false;
        ++m_given;
        return true;
    }

private:
    const Clock &m_clock;
    QDateTime m_second;
    int m_given = 0;
};

void tellIdentity(TablePlay &play, AnswerRate &rate, const wire::AskIdentity &m)
{
    const int n = m.tableNo;
    if (!open(play, n) || !mayRevealTableCard(play, n) || !rate.take())
        return;
    const CardRecord card = entryOf(play, n);
    // Told while face down: the opponent holds this player's card, or was given it.
    if (card.faceDown && play.ownsTableNo(n))
        play.table.markSeenByOpponent(n);
    play.sender.SendToOpponent(wire::encode(wire::Identity{n, card.name, card.set}));
}

void learnIdentity(TablePlay &play, const wire::Identity &m)
{
    const int n = m.tableNo;
    if (!mayLearnTableCard(play, n) || !open(play, n))
        return;
    const CardRecord told = namedCard(m.name, m.set);
    const CardRecord old = entryOf(play, n);
    CardRecord card =
        told.name == CardNames::Bad ? told : play.cards.LoadCardInfo(told.set, told.name, false);
    card.tableNo = old.tableNo;
    card.faceDown = old.faceDown;
    card.counters = old.counters;
    card.controlled = old.controlled;
    card.fromFusion = old.fromFusion;
    card.horizontal = old.horizontal;
    card.row = old.row;
    card.column = old.column;
    play.table.TableCards().set(n, card);
    refreshSlotLook(play.table, play.programDir, n);
    showKind(play, n);
}

void lifePoints(TablePlay &play, const wire::LifePoints &m)
{
    play.duel.setOppLP(clampLifePoints(m.value));
}

void phase(TablePlay &play, const wire::Phase &m)
{
    showOpponentPhase(play.duel, m.phase);
}

// The opponent asks for this player's graveyard: every entry but the drawn markers, first to last.
void sendGraveyard(TablePlay &play, AnswerRate &rate)
{
    // A watcher only mirrors the duel; the graveyard asked for is the duellist's.
    if (play.watching() || !rate.take())
        return;
    const Zone &grave = play.table.GraveCards();
    if (grave.upperBound() < 1) {
        play.logGame(play.user.UserName + QStringLiteral(" has no cards in their Graveyard"));
        return;
    }
    wire::Graveyard list;
    for (qsizetype i = 1; i < grave.size(); ++i) {
        const CardRecord &card = grave[i];
        if (isLiveCard(card))
            list.entries.append({card.set, card.name});
    }
    play.sender.SendToOpponent(wire::encode(list));
    play.logGame(play.user.UserName + QStringLiteral(" is sending Graveyard Data"));
}

// The opponent's graveyard: "<" + set + " " + name per card. Pieces that are no card are left
// out (the viewer cuts a list longer than any graveyard).
void showGraveyard(TablePlay &play, CardViewer &viewer, const wire::Graveyard &list)
{
    play.logGame(play.user.UserName +
                 QStringLiteral(" has recived Graveyard Data and is Viewing Opponents Graveyard"));
    if (list.nothingSent)
        return;
    QString checked;
    QList<wire::GraveEntry> cards;
    for (const wire::GraveEntry &entry : list.entries) {
        if (isCardName(entry.name, entry.set)) {
            checked += u'<' + entry.set + u' ' + entry.name;
            cards.append(entry);
        }
    }
    viewer.showOpponentGraveyard(checked);
    emit play.requests.opponentGraveyardReceived(cards);
}

// The opponent soft reset: its deck is whole again in its pile, so no card of its half stays
// here, in a zone or held on the table, or two cards would share a table number once it plays
// the new copy. Cards of its half this player held on the table leave both tables.
void opponentReset(TablePlay &play)
{
    if (play.watching())
        return;
    TableState &table = play.table;
    const auto theirs = [&play](const CardRecord &card) {
        return !card.name.isEmpty() && !play.ownsTableNo(card.tableNo);
    };
    for (Zone *zone : {&table.HandCards(), &table.GraveCards(), &table.FusionCards()}) {
        QVector<CardRecord> kept = zone->cards();
        if (kept.removeIf(theirs) > 0)
            zone->assign(kept);
    }
    Zone &pile = table.DeckCards();
    for (int i = 1; i <= pile.upperBound(); ++i)
        if (theirs(pile[i]) && pile[i].name != CardNames::Drawn)
            pile.modify(i, [](CardRecord &card) { card.name = CardNames::Drawn; });
    table.CompactDeck();
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n) {
        if (play.ownsTableNo(n) || !table.ControlExists(n) || !table.TableCards()[n].controlled)
            continue;
        FreeZone(table, n);
        table.TableCards().modify(n, [](CardRecord &card) {
            card.name.clear();
            card.counters = 0;
        });
        table.UnloadTableCard(n);
        play.sender.SendToOpponent(wire::encode(wire::RemoveCard{n}));
    }
    emit play.requests.viewerRefreshRequested();
}

} // namespace

bool mayRevealTableCard(const TablePlay &play, int n)
{
    const TableState &table = play.table;
    // A watcher holds no card and answers nobody.
    if (play.watching() || !table.ControlExists(n) || !table.slot(n).visible ||
        !table.TableCards().contains(n))
        return false;
    const CardRecord &card = table.TableCards()[n];
    if (!isKnownCard(card))
        return false;
    return !card.faceDown || !card.controlled;
}

bool mayLearnTableCard(const TablePlay &play, int n)
{
    const Zone &cards = play.table.TableCards();
    return play.watching() || !cards.contains(n) || !cards[n].controlled || !isKnownCard(cards[n]);
}

void registerTableHandlers(Dispatcher &dispatcher, TablePlay &play, const Clock &clock)
{
    // Each handler takes the table and its message.
    const auto handle = [&dispatcher, &play]<class M>(void (*handler)(TablePlay &, const M &)) {
        dispatcher.setHandler<M>([&play, handler](const M &m) { handler(play, m); });
    };
    handle(putDown);
    handle(flip);
    handle(turn);
    handle(change<wire::Place, applyPlace>);
    handle(change<wire::ZoneCell, applyZone>);
    handle(change<wire::RemoveCard, applyRemoveCard>);
    handle(change<wire::AddCounter, applyAddCounter>);
    handle(change<wire::RemoveCounter, applyRemoveCounter>);
    handle(control);
    handle(learnIdentity);
    handle(lifePoints);
    handle(phase);
    const auto rate = std::make_shared<AnswerRate>(clock);
    dispatcher.setHandler<wire::AskIdentity>(
        [&play, rate](const wire::AskIdentity &m) { tellIdentity(play, *rate, m); });
    // The sender's table map: nothing here needs it.
    dispatcher.setHandler<wire::TableMap>([](const wire::TableMap &) {});
    dispatcher.setHandler<wire::SoftReset>(
        [&play](const wire::SoftReset &) { opponentReset(play); });
    registerResyncHandlers(dispatcher, play);
}

void registerExchangeHandlers(Dispatcher &dispatcher, TablePlay &play, CardViewer &viewer,
                              const Clock &clock)
{
    const auto rate = std::make_shared<AnswerRate>(clock);
    dispatcher.setHandler<wire::AskGraveyard>(
        [&play, rate](const wire::AskGraveyard &) { sendGraveyard(play, *rate); });
    dispatcher.setHandler<wire::Graveyard>(
        [&play, &viewer](const wire::Graveyard &list) { showGraveyard(play, viewer, list); });
    dispatcher.setHandler<wire::Chat>(
        [&play](const wire::Chat &chat) { play.log.receiveChat(chat); });
}

} // namespace tavlora
