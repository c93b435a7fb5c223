#include "resync.h"

#include "base/duel_state.h"
#include "cards/card_record.h"
#include "net/dispatcher.h"
#include "net/message_sender.h"
#include "table/duel_actions.h"
#include "table/table_apply.h"
#include "table/table_play.h"
#include "table/table_state.h"

#include <memory>
#include <utility>

namespace tavlora {

namespace {

// What a receiver keeps between a resync's first message and its last.
struct ResyncState {
    // The client hearing the host's resync: whether it announced the last phase itself, as far
    // as it knows.
    bool ownPhaseShown = false;
};

void sendOwnPhase(TablePlay &play)
{
    play.sender.SendToOpponent(wire::encode(wire::Phase{play.duel.CurrentPhase()}));
}

// Takes the cards `forget` names off this table, silently.
template <typename Forget> void forgetCards(TablePlay &play, const Forget &forget)
{
    TableModel model = play.model();
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n)
        if (play.table.ControlExists(n) && play.table.slot(n).visible && forget(n))
            applyRemoveCard(model, wire::RemoveCard{n});
}

// The sender's cards leave this table without a word: nothing logged, nothing sent back, no
// mark of a card seen. A duellist forgets every card it does not hold. A watcher cannot tell who
// holds a card (either may hold cards of the other's deck): it lays down what the resyncs
// describe and waits for its duellist's whole table (TableAfresh), which follows them.
void forgetSendersCards(TablePlay &play)
{
    if (!play.watching())
        forgetCards(play, [&](int n) { return !play.table.TableCards()[n].controlled; });
}

// Once both resyncs are in, this side's watcher is shown the whole table afresh.
void sendTableToWatcher(TablePlay &play)
{
    play.sender.sendToWatcher(wire::encode(wire::TableAfresh{}));
    for (const QString &body : describeTable(play.table))
        play.sender.sendToWatcher(body);
}

} // namespace

void forgetTableCards(TablePlay &play)
{
    forgetCards(play, [](int) { return true; });
}

QStringList describeTable(const TableState &table)
{
    QStringList bodies;
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n)
        bodies << describeTableCard(table, n);
    return bodies;
}

QStringList describeTableCard(const TableState &table, int n)
{
    if (!table.ControlExists(n) || !table.slot(n).visible || !table.TableCards().contains(n))
        return {};
    const CardRecord &card = table.TableCards()[n];
    if (card.name.isEmpty())
        return {};
    QStringList bodies;
    const QRect &rect = table.slot(n).rect;
    const QString place = wire::encode(wire::Place{n, double(rect.left()), double(rect.top())});
    const QString zone = wire::encode(wire::ZoneCell{n, card.row, card.column});
    const QString faceDown = wire::encode(wire::Face{n, true});
    if (card.faceDown) {
        bodies << wire::encode(wire::PutDown{n, CardNames::Back, CardNames::Extras}) << faceDown
               << place << zone << faceDown;
    } else {
        bodies << wire::encode(wire::PutDown{n, card.name, card.set}) << place << zone
               << wire::encode(wire::Face{n, false});
    }
    // The card's side and counters too, or the other table differs until the card is next
    // turned or counted.
    if (card.horizontal)
        bodies << wire::encode(wire::Side{n, true});
    for (int i = 0; i < card.counters; ++i)
        bodies << wire::encode(wire::AddCounter{n});
    return bodies;
}

void sendResync(TablePlay &play)
{
    if (play.watching())
        return;
    MessageSender &sender = play.sender;
    sender.SendToOpponent(wire::encode(wire::ResyncBegin{play.isClient()}));
    const TableState &table = play.table;
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n)
        if (table.TableCards().contains(n) && table.TableCards()[n].controlled)
            for (const QString &body : describeTableCard(table, n))
                sender.SendToOpponent(body);
    sender.SendToOpponent(wire::encode(wire::LifePoints{play.duel.MyLP()}));
    // The phase labels show whichever side announced a phase last. When that was this player, as
    // far as it knows, the other side is shown it again; otherwise the other side speaks of its
    // own phase.
    if (!play.duel.phaseLights().opponent)
        sendOwnPhase(play);
    sender.SendToOpponent(wire::encode(wire::ResyncEnd{}));
}

void registerResyncHandlers(Dispatcher &dispatcher, TablePlay &play)
{
    const auto state = std::make_shared<ResyncState>();
    dispatcher.setHandler<wire::ResyncBegin>([&play, state](const wire::ResyncBegin &m) {
        // The client sent its resync before it reads the host's: the phase it claimed there is
        // the one its labels show now.
        state->ownPhaseShown = !play.watching() && play.isClient() && !m.fromClient &&
                               !play.duel.phaseLights().opponent;
        forgetSendersCards(play);
    });
    // The cards, life points and phase came with their own messages.
    dispatcher.setHandler<wire::ResyncEnd>([&play, state](const wire::ResyncEnd &) {
        if (play.watching())
            return;
        // Both sides claimed the last phase (one announcement was lost with the link), and each
        // showed the other's. The client's stands: it shows its own again and tells it once more,
        // so the host and the watchers, who heard the host's claim before the client's or after
        // it, end on the same phase.
        if (std::exchange(state->ownPhaseShown, false) && play.duel.phaseLights().opponent) {
            ShowPhase(play.duel);
            sendOwnPhase(play);
        }
        sendTableToWatcher(play);
    });
    dispatcher.setHandler<wire::TableAfresh>([&play](const wire::TableAfresh &) {
        if (play.watching())
            forgetTableCards(play);
    });
}

} // namespace tavlora
