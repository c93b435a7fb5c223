#include "resync.h"

#include "base/duel_state.h"
#include "cards/card_record.h"
#include "net/dispatcher.h"
#include "net/message_sender.h"
#include "table/table_apply.h"
#include "table/table_play.h"
#include "table/table_state.h"

namespace tavlora {

namespace {

// The sender's cards leave this table without a word: nothing logged, nothing sent back, no
// mark of a card seen. A duellist forgets every card it does not hold; a watcher holds none, so
// it goes by the half of the table the named side's deck is numbered on.
// Takes the cards `forget` names off this table, silently.
template <typename Forget> void forgetCards(TablePlay &play, const Forget &forget)
{
    TableModel model = play.model();
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n)
        if (play.table.ControlExists(n) && play.table.slot(n).visible && forget(n))
            applyRemoveCard(model, wire::RemoveCard{n});
}

void forgetSendersCards(TablePlay &play, const wire::ResyncBegin &m)
{
    forgetCards(play, [&](int n) {
        return play.watching() ? inHalf(n, m.fromClient) : !play.table.TableCards()[n].controlled;
    });
}

} // namespace

void forgetTableCards(TablePlay &play)
{
    forgetCards(play, [](int) { return true; });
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
        sender.SendToOpponent(wire::encode(wire::Phase{play.duel.CurrentPhase()}));
    sender.SendToOpponent(wire::encode(wire::ResyncEnd{}));
}

void registerResyncHandlers(Dispatcher &dispatcher, TablePlay &play)
{
    dispatcher.setHandler<wire::ResyncBegin>(
        [&play](const wire::ResyncBegin &m) { forgetSendersCards(play, m); });
    // The cards, life points and phase came with their own messages.
    dispatcher.setHandler<wire::ResyncEnd>([](const wire::ResyncEnd &) {});
}

} // namespace tavlora
