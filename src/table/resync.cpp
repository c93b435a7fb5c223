#include "resync.h"

#include "base/duel_state.h"
#include "cards/card_record.h"
#include "net/dispatcher.h"
#include "net/message_sender.h"
#include "table/duel_actions.h"
#include "table/table_apply.h"
#include "table/table_play.h"
#include "table/table_state.h"

#include <QMap>

#include <array>
#include <memory>
#include <utility>

namespace tavlora {

namespace {

// What a receiver keeps between a resync's first message and its last.
struct ResyncState {
    // The client hearing the host's resync: whether it announced the last phase itself, as far
    // as it knows.
    bool ownPhaseShown = false;
    // A duellist's view of its table when the sender's resync began: the cards it held and the
    // cards it forgot, each as the table messages that lay it down again, names and all (they
    // never leave this program). A resync cut short by another drop leaves them for the next.
    QMap<int, QStringList> held;
    QMap<int, QStringList> forgotten;
    bool unsettled = false;
};

bool onTable(const TableState &table, int n)
{
    return table.ControlExists(n) && table.slot(n).visible;
}

// The table messages that lay card n down as it lies here. A face-down card is put down by its
// name only when the bodies stay in this program, or else as a back.
QStringList cardBodies(const TableState &table, int n, bool keepName)
{
    if (!onTable(table, n) || !table.TableCards().contains(n))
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
        const wire::PutDown back{n, CardNames::Back, CardNames::Extras};
        bodies << wire::encode(keepName ? wire::PutDown{n, card.name, card.set} : back) << faceDown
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

void sendOwnPhase(TablePlay &play)
{
    play.sender.SendToOpponent(wire::encode(wire::Phase{play.duel.CurrentPhase()}));
}

// Takes the cards `forget` names off this table, silently.
template <typename Forget> void forgetCards(TablePlay &play, const Forget &forget)
{
    TableModel model = play.model();
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n)
        if (onTable(play.table, n) && forget(n))
            applyRemoveCard(model, wire::RemoveCard{n});
}

// Notes the cards this duellist holds and the ones it is about to forget.
void keepTableView(const TableState &table, ResyncState &state)
{
    if (!std::exchange(state.unsettled, true)) {
        state.held.clear();
        state.forgotten.clear();
    }
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n) {
        QStringList bodies = cardBodies(table, n, true);
        if (!bodies.isEmpty())
            (table.TableCards()[n].controlled ? state.held : state.forgotten)
                .insert(n, std::move(bodies));
    }
}

// The sender's cards leave this table without a word: nothing logged, nothing sent back, no
// mark of a card seen. A duellist forgets every card it does not hold. A watcher cannot tell who
// holds a card (either may hold cards of the other's deck): it lays down what the resyncs
// describe and waits for its duellist's whole table (TableAfresh), which follows them.
void forgetSendersCards(TablePlay &play, ResyncState &state)
{
    if (play.watching())
        return;
    keepTableView(play.table, state);
    forgetCards(play, [&](int n) { return !play.table.TableCards()[n].controlled; });
}

// Once both resyncs are in, this side's watcher is shown the whole table afresh.
void sendTableToWatcher(TablePlay &play)
{
    play.sender.sendToWatcher(wire::encode(wire::TableAfresh{}));
    for (const QString &body : describeTable(play.table))
        play.sender.sendToWatcher(body);
}

// A card that both sides gave up, or both kept, goes to its owner: this side lays it down again
// as it was, takes it as the opponent's giving would hand it over, and describes it to the other
// side, which lays it down as this side's.
void restoreOwnCard(TablePlay &play, const Dispatcher &dispatcher, int n, const QStringList &bodies)
{
    for (const QString &body : bodies)
        dispatcher.ProcessMessage(body);
    dispatcher.ProcessMessage(wire::encode(wire::Control{n, false}));
    for (const QString &body : describeTableCard(play.table, n))
        play.sender.SendToOpponent(body);
}

// The sender's resync has laid down its cards. A change of control lost with the link leaves a
// card that both sides claimed (now the sender's here) or that neither did (forgotten here and
// not described); both sides settle it by the same rule, so the owner's side alone takes it. A
// card the sender takes this side to hold, which this side took off the table, leaves the sender's
// table too.
void settleClaims(TablePlay &play, const Dispatcher &dispatcher, const wire::ResyncEnd &m,
                  ResyncState &state)
{
    if (play.watching() || !std::exchange(state.unsettled, false))
        return;
    const QMap<int, QStringList> held = std::exchange(state.held, {});
    const QMap<int, QStringList> forgotten = std::exchange(state.forgotten, {});
    const TableState &table = play.table;
    for (auto it = held.begin(); it != held.end(); ++it) {
        const int n = it.key();
        if (play.ownsTableNo(n) && onTable(table, n) && !table.TableCards()[n].controlled)
            restoreOwnCard(play, dispatcher, n, it.value());
    }
    std::array<bool, wire::MaxTableNo + 1> named{};
    for (const int n : m.receiverHolds) {
        if (n < 1 || onTable(table, n) || std::exchange(named[size_t(n)], true))
            continue;
        if (!forgotten.contains(n))
            play.sender.SendToOpponent(wire::encode(wire::RemoveCard{n}));
        else if (play.ownsTableNo(n))
            restoreOwnCard(play, dispatcher, n, forgotten[n]);
    }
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
    return cardBodies(table, n, false);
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
    // The cards this player takes the other side to hold, so that a change of control lost with
    // the link is found there.
    wire::ResyncEnd end;
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n)
        if (onTable(table, n) && table.TableCards().contains(n) &&
            !table.TableCards()[n].controlled)
            end.receiverHolds.append(n);
    sender.SendToOpponent(wire::encode(end));
}

void registerResyncHandlers(Dispatcher &dispatcher, TablePlay &play)
{
    const auto state = std::make_shared<ResyncState>();
    dispatcher.setHandler<wire::ResyncBegin>([&play, state](const wire::ResyncBegin &m) {
        // The client sent its resync before it reads the host's: the phase it claimed there is
        // the one its labels show now.
        state->ownPhaseShown = !play.watching() && play.isClient() && !m.fromClient &&
                               !play.duel.phaseLights().opponent;
        forgetSendersCards(play, *state);
    });
    // The cards, life points and phase came with their own messages.
    dispatcher.setHandler<wire::ResyncEnd>([&play, &dispatcher, state](const wire::ResyncEnd &m) {
        if (play.watching())
            return;
        settleClaims(play, dispatcher, m, *state);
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
