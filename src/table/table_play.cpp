/*
 * Helpers of the table's play context: they tell host, client and watcher apart from the session,
 * decide which table numbers are this player's, build the TableModel that table changes take, and
 * write table lines to the duel log. The model and the mode are worked out afresh from the session
 * at each call.
 */
#include "table_play.h"

#include "base/local_user.h"
#include "cards/card_record.h"
#include "chat/duel_log.h"
#include "net/message_sender.h"
#include "net/session.h"
#include "table/table_apply.h"

namespace tavlora {

namespace {

// The first number above the host's half: the client's deck is numbered from one above it.
constexpr int ClientOffset = 60;

} // namespace

TableModel TablePlay::model() const
{
    // clientSide is a plain bool taken at this call, so a model kept across a mode change holds
    // the old side.
    return {table, cards, programDir, random, isClient()};
}

bool TablePlay::connected() const
{
    return sender.opponentConnected();
}

bool TablePlay::isClient() const
{
    return session.mode() == ConnectionMode::Client;
}

bool TablePlay::watching() const
{
    return session.WatcherMode();
}

bool TablePlay::ownsTableNo(int n) const
{
    // A watcher owns no number, whichever half it would sit on.
    return !watching() && inHalf(n, isClient());
}

bool inHalf(int n, bool client)
{
    // Number 60 is on neither half: e.g. inHalf(60, true) and inHalf(60, false) are both false.
    return client ? n > ClientOffset : n < ClientOffset;
}

void TablePlay::logGame(const QString &text) const
{
    log.AddToLog(text, QStringLiteral("Game"), true);
}

void TablePlay::logPlayer(const QString &rest) const
{
    // rest is joined straight onto the name, with no separator added.
    logGame(user.UserName + rest);
}

QString cardReference(const CardRecord &card)
{
    return QStringLiteral("{card='") + card.name + QStringLiteral("' set='") + card.set +
           QStringLiteral("'}");
}

} // namespace tavlora
