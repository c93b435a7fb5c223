#include "app_context.h"

#include "app/settings_rules.h"
#include "table/message_handlers.h"
#include "textio/file_util.h"

namespace tavlora {

namespace {
// A port setting: a whole number 0..65535, else the default.
quint16 portSetting(const Settings &settings, const QString &key, quint16 fallback)
{
    const QString text = settings.ReadSetting(key);
    if (!IsWholeNumber(text))
        return fallback;
    const qint64 value = toWholeNumber(text);
    return value >= 0 && value <= 65535 ? quint16(value) : fallback;
}
} // namespace

AppContext::AppContext(const QString &dir, Services services, QObject *parent)
    : QObject(parent)
    , programDir(dir)
    , services(services)
    , notifier(*services.prompt)
    , settings(dir + QStringLiteral("/settings.ini"))
    , cards(dir)
    , errors(notifier, *services.clock, dir + QStringLiteral("/error.txt"),
             [this] {
                 return ErrorCircumstances{user.UserName, lastCardPlayed.plainText(),
                                           selectedCard.plainText()};
             })
    , sender(services.sender ? *services.sender : session)
    , log(cards, sender, logFile, user, duel)
    , deckServices{cards, settings, notifier, errors, dir}
    , deckPlay{deckServices, table, duel, log, user, *services.random, session, commands}
    , deckEditor(deckList, deckPlay, *services.clock, preferences.LanguageName)
    , tablePlay{table,        tableRequests,  duel,     log,  sender,
                session,      cards,          notifier, user, *services.random,
                selectedCard, lastCardPlayed, commands, dir}
    , viewer(tablePlay, errors, preferences.LanguageName)
    , coin(tablePlay, *services.clock)
    , piles(table, duel, session, log, tableRequests, cards, dir)
    , connection(tablePlay, session, logFile, dispatcher, *services.clock)
    , sides(session, settings, commands)
{
    logFile.folder = dir;
    logFile.showMessage = [this](const QString &text) { notifier.ShowMessage(text); };
    settings.writeFailed = [this](const QString &key) {
        notifier.ShowMessage(settingNotSavedMessage(key, settings.path()));
    };
    session.logCopy = [this](const QString &line) { logFile.WriteDuelLog(line); };
    session.ports.host =
        portSetting(settings, QStringLiteral("hostport"), SessionPorts::DefaultHost);
    session.ports.watcher =
        portSetting(settings, QStringLiteral("watcherport"), SessionPorts::DefaultWatcher);
    // The first listen or connect writes the missing port keys with their defaults, so that
    // settings.ini shows where to change them; ports given on the command line are not kept.
    connect(&session, &Session::modeChanged, this, [this] {
        for (const auto &[key, port] :
             {std::pair{QStringLiteral("hostport"), SessionPorts::DefaultHost},
              std::pair{QStringLiteral("watcherport"), SessionPorts::DefaultWatcher}})
            if (settings.ReadSetting(key).isEmpty())
                settings.WriteSetting(key, QString::number(port));
    });
    connection.setRouterAccess(services.portMappers, [this] { return routerMapSetting(settings); });
    connect(&log, &DuelLog::openUrlRequested, this,
            [this](const QString &address) { openWebAddress(this->services.urls, address); });

    connect(&connection, &DuelConnection::duellistNamed, &piles,
            [this](bool host, const QString &name) {
                piles.setDuellistName(host ? Seat::Host : Seat::Client, name);
            });
    // A watched duellist that tells the seats names both, also to a watcher that came late.
    connect(&duel, &DuelState::seatsChanged, &piles, [this] {
        if (!duel.seats().known)
            return;
        piles.setDuellistName(Seat::Host, duel.seats().names[0]);
        piles.setDuellistName(Seat::Client, duel.seats().names[1]);
    });

    registerTableHandlers(dispatcher, tablePlay, *services.clock);
    registerExchangeHandlers(dispatcher, tablePlay, viewer, *services.clock);
}

AppContext::~AppContext()
{
    // Whatever way the program ends, the buffered duel log lines reach the file; no window is
    // shown any more at this point.
    logFile.showMessage = nullptr;
    logFile.flush();
}

} // namespace tavlora
