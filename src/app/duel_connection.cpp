#include "duel_connection.h"

#include "app/program_steps.h"
#include "base/command_names.h"
#include "base/commands.h"
#include "base/duel_state.h"
#include "base/local_user.h"
#include "base/notifier.h"
#include "base/services.h"
#include "chat/duel_log.h"
#include "chat/duel_log_file.h"
#include "decks/deck_loader.h"
#include "net/dispatcher.h"
#include "net/session.h"
#include "table/deck_actions.h"
#include "table/duel_actions.h"
#include "table/resync.h"
#include "table/table_play.h"
#include "table/table_state.h"
#include "textio/file_util.h"
#include "textio/text_codec.h"

#include <QDateTime>
#include <QMetaObject>

#include <cstdlib>
#include <utility>

namespace tavlora {

namespace {
const QString Game = QStringLiteral("Game");
// How much of a peer's name the window shows.
constexpr qsizetype ShownNameLength = 40;
// At most one line a minute says that callers were turned away, however many call.
constexpr qint64 TurnedAwayLineSeconds = 60;

} // namespace

const QStringList DuelConnection::WatchLockedMenus = {cmd::GamePlay, cmd::GameMenu, cmd::CardInHand,
                                                      cmd::CardInPlay, cmd::ChangeOwnership};

namespace {
// What a watcher keeps of its duellist's word on the seats.
DuelState::Seats seatsOf(const wire::Seats &m)
{
    DuelState::Seats seats;
    seats.known = true;
    seats.names = {m.hostName, m.clientName};
    seats.lifePoints = {clampLifePoints(m.hostLifePoints), clampLifePoints(m.clientLifePoints)};
    seats.phaseSeat = m.clientsPhase ? 1 : 0;
    seats.phase = qint16(m.phase);
    return seats;
}
} // namespace

DuelConnection::DuelConnection(TablePlay &play, Session &session, DuelLogFile &logFile,
                               Dispatcher &dispatcher, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_play(play)
    , m_session(session)
    , m_logFile(logFile)
    , m_dispatcher(dispatcher)
    , m_clock(clock)
    , m_opponentLoop(dispatcher, play.sender)
    , m_link(session)
{
    m_opponentLoop.logCopy = [this](const QString &line) { m_logFile.WriteDuelLog(line); };
    m_opponentLoop.onOverflow = [this](const QString &line) {
        m_play.log.AddToLog(line, Game, false);
    };
    dispatcher.setHandler<wire::Hello>([this](const wire::Hello &hello) { handshake(hello); });
    // A duellist's watcher names itself on its own connection: the opponent does not rename it.
    dispatcher.setHandler<wire::WatcherHello>([this](const wire::WatcherHello &hello) {
        if (!m_session.watcherConnected() || m_session.WatcherMode())
            setWatcherName(hello.name);
    });

    connect(&session, &Session::received, this,
            [this](Peer from, const QByteArray &bytes) { receive(from == Peer::Watcher, bytes); });
    dispatcher.setHandler<wire::LinkBye>([this](const wire::LinkBye &) {
        if (m_session.WatcherMode())
            m_link.duellistBye();
        else
            m_link.peerBye();
    });
    dispatcher.setHandler<wire::LinkAlive>([this](const wire::LinkAlive &) {
        if (m_session.WatcherMode())
            m_link.duellistOffersReturn();
    });
    dispatcher.setHandler<wire::LinkSecret>(
        [this](const wire::LinkSecret &secret) { m_link.peerSecret(secret.half); });
    // Who sits where is a duellist's word to its own watcher: a duellist never takes it.
    dispatcher.setHandler<wire::Seats>([this](const wire::Seats &m) {
        if (m_session.WatcherMode())
            m_play.duel.setSeats(seatsOf(m));
    });
    for (const auto change : {&DuelState::lifePointsChanged, &DuelState::phaseLightsChanged})
        connect(&m_play.duel, change, this, &DuelConnection::tellWatcherSeats);
    connect(&m_play.duel, &DuelState::opponentNameChanged, this, &DuelConnection::tellWatcherSeats);
    connect(&session, &Session::opponentConnectionChanged, this, [this](bool up) {
        m_opponentLoop.reset();
        if (!up) {
            opponentLost();
        } else if (m_link.screensCallers()) {
            m_link.connectionMade();
        } else {
            m_handshakesTaken = 0;
            opponentConnected();
        }
    });
    connect(&m_link, &DuelLink::waitingStarted, this, &DuelConnection::waitingStarted);
    connect(&m_link, &DuelLink::resumed, this, &DuelConnection::opponentBack);
    connect(&m_link, &DuelLink::waitExpired, this, &DuelConnection::opponentDisconnected);
    connect(&m_link, &DuelLink::peerGaveUp, this, &DuelConnection::opponentDisconnected);
    connect(&m_link, &DuelLink::farewellOver, &m_routerPorts, &RouterPorts::close);
    connect(&m_link, &DuelLink::rewatchExpired, this, [this] {
        m_play.commands.setEnabled(cmd::GiveUpWaiting, false);
        watcherDisconnected();
    });
    connect(&m_link, &DuelLink::silent, this, [this] {
        m_opponentLoop.reset();
        opponentLost();
    });
    connect(&session, &Session::watcherConnectionChanged, this, [this](bool up) {
        m_watcherReader.clear();
        // A watching program's handshakes come on this connection.
        if (m_session.WatcherMode())
            m_handshakesTaken = 0;
        const bool watching = m_session.WatcherMode();
        if (up) {
            if (watching && m_link.watchBack())
                watchedDuellistBack();
            watcherConnected();
        } else if (watching && m_link.watchLost()) {
            watchedDuellistLost();
        } else {
            watcherDisconnected();
        }
        m_play.commands.setEnabled(cmd::SendWatcherAway, up && !watching);
        emit watchingChanged(watchingCaption());
    });
    connect(&session, &Session::watcherTurnedAway, this, &DuelConnection::watcherTurnedAway);
    connect(&session, &Session::peerNotReading, this, &DuelConnection::peerNotReading);
    connect(&session, &Session::connectTimedOut, this,
            [this] { setConnectStatus(ConnectionText::TimedOut); });
    connect(&session, &Session::connectFailed, this, &DuelConnection::connectFailed);
    m_handshakeWait.setSingleShot(true);
    m_handshakeWait.setInterval(HandshakeWaitMs);
    connect(&m_handshakeWait, &QTimer::timeout, this, &DuelConnection::handshakeMissing);
    connect(&m_routerPorts, &RouterPorts::textChanged, this, [this](const QString &text) {
        if (m_statusInLog && !text.isEmpty())
            m_play.log.AddToLog(text, Game, false);
        emit addressChanged(text);
    });
    m_play.commands.setEnabled(cmd::SendWatcherAway, false);
    m_play.commands.setEnabled(cmd::GiveUpWaiting, false);
}

void DuelConnection::setRouterAccess(PortMapperFactory factory, std::function<bool()> askRouter)
{
    m_routerPorts.setFactory(std::move(factory));
    m_askRouter = std::move(askRouter);
}

bool DuelConnection::mayOpen(ConnectionWindow window)
{
    if (m_play.duel.PlayedAlone()) {
        m_play.notifier.ShowMessage(window == ConnectionWindow::Connect
                                        ? ConnectionText::PlayedConnect
                                        : ConnectionText::PlayedListen);
        return false;
    }
    // A watcher needs no deck: connecting as a duellist asks for one when the button is pressed.
    if (window == ConnectionWindow::Listen && !deckInPlay())
        return false;
    m_play.commands.setEnabled(cmd::GamePlay, false);
    return true;
}

void DuelConnection::openLog(bool logDuel)
{
    m_logFile.DuelLogging = logDuel;
    if (logDuel)
        m_play.log.AddToLog(QStringLiteral("Loging and saving to ") + m_logFile.DuelLogName, Game,
                            false);
}

bool DuelConnection::Listen(bool logDuel)
{
    m_link.stopWaiting();
    m_session.setMode(ConnectionMode::Host);
    openLog(logDuel);
    renumberDeck(m_play.table, false);
    SetWatchMode(false);
    if (!m_session.listen()) {
        m_routerPorts.close();
        setListenStatus(QStringLiteral("Port %1 is in use: %2")
                            .arg(m_session.ports.host)
                            .arg(m_session.lastError()));
        return false;
    }
    QString status = ConnectionText::Listening;
    if (m_session.watchersAllowed() && !m_session.watcherPortOpen())
        status +=
            QStringLiteral("\r\n") +
            ConnectionText::watcherPortTaken(m_session.ports.watcher, m_session.watcherPortError());
    setListenStatus(status);
    // Only the ports this program holds are forwarded to it.
    m_routerPorts.open(m_session.opponentServerPort(),
                       m_session.watcherPortOpen() ? m_session.watcherServerPort() : 0,
                       !m_askRouter || m_askRouter());
    return true;
}

void DuelConnection::stopListening(bool windowClosed)
{
    if (m_session.opponentConnected())
        return; // the duel has begun: the window only hides
    m_session.stop();
    m_routerPorts.close();
    if (windowClosed)
        m_play.commands.setEnabled(cmd::GamePlay, true);
    setListenStatus(windowClosed ? ConnectionText::QuitListen : ConnectionText::QuitListening);
}

bool DuelConnection::deckInPlay()
{
    if (m_play.duel.DeckLoaded())
        return true;
    m_play.notifier.ShowMessage(ConnectionText::LoadDeckFirst);
    return false;
}

bool DuelConnection::Connect(const QString &address, bool logDuel, bool watch)
{
    if (!watch && !deckInPlay())
        return false;
    if (!parseHostPort(address, m_session.ports.host)) {
        setConnectStatus(ConnectionText::BadAddress);
        return false;
    }
    m_link.stopWaiting();
    m_address = address;
    setConnectStatus(QStringLiteral("Connecting to ") + address);
    openLog(logDuel);
    m_session.setMode(ConnectionMode::Client);
    m_routerPorts.close();
    renumberDeck(m_play.table, true);
    if (watch) {
        m_link.beginWatching(address);
        SetWatchMode(true);
        m_session.watch(address);
        return true;
    }
    SetWatchMode(false);
    m_session.connectTo(address);
    return true;
}

void DuelConnection::setListenStatus(const QString &text)
{
    if (m_statusInLog)
        m_play.log.AddToLog(text, Game, false);
    emit listenStatusChanged(text);
}

void DuelConnection::setConnectStatus(const QString &text)
{
    if (m_statusInLog)
        m_play.log.AddToLog(text, Game, false);
    emit connectStatusChanged(text);
}

void DuelConnection::connectFailed(ConnectFailure why)
{
    setConnectStatus(why == ConnectFailure::Refused ? ConnectionText::refused(m_address)
                                                    : ConnectionText::noSuchHost(m_address));
}

void DuelConnection::handshakeMissing()
{
    if (!m_session.opponentConnected())
        return;
    m_play.log.AddToLog(ConnectionText::NotTavlora, Game, false);
    if (m_session.mode() == ConnectionMode::Host)
        emit listenStatusChanged(ConnectionText::NotTavlora);
    else
        emit connectStatusChanged(ConnectionText::NotTavlora);
    m_session.closeOpponent();
}

void DuelConnection::connectWindowClosed()
{
    if (m_session.opponentConnected() || m_session.watcherConnected())
        return; // the duel has begun: the window only hides
    m_session.stop();
    m_play.commands.setEnabled(cmd::GamePlay, true);
}

void DuelConnection::SetWatchMode(bool on)
{
    // Only a change of mode touches the menus: Listen and Connect keep the table menu closed
    // until the duel is up.
    if (m_session.WatcherMode() == on)
        return;
    m_session.setWatcherMode(on);
    for (const QString &menu : WatchLockedMenus)
        m_play.commands.setEnabled(menu, !on);
    m_play.duel.setSeats({});
}

wire::Seats DuelConnection::seats() const
{
    const DuelState &duel = m_play.duel;
    const bool client = m_session.mode() == ConnectionMode::Client;
    const DuelState::PhaseLights &lights = duel.phaseLights();
    const bool othersPhase = turnIsOthers(lights);
    // A name is one piece of the message.
    const auto piece = [](QString name) { return name.replace(u':', u' '); };
    const QString mine = piece(m_play.user.UserName);
    const QString theirs = piece(duel.OpponentName());
    return {client ? duel.OppLP() : duel.MyLP(),
            client ? duel.MyLP() : duel.OppLP(),
            client != othersPhase,
            lights.lit,
            client ? theirs : mine,
            client ? mine : theirs};
}

void DuelConnection::tellWatcherSeats()
{
    if (!m_session.WatcherMode() && m_session.watcherConnected())
        m_play.sender.sendToWatcher(wire::encode(seats()));
}

void DuelConnection::sendWatcherAway()
{
    if (!m_session.WatcherMode())
        m_session.closeWatcher();
}

QString DuelConnection::watchingCaption() const
{
    if (m_session.WatcherMode() || !m_session.watcherConnected())
        return {};
    return ConnectionText::watching(m_session.WatcherName().left(ShownNameLength));
}

void DuelConnection::setWatcherName(const QString &name)
{
    m_session.setWatcherName(name);
    emit watchingChanged(watchingCaption());
}

void DuelConnection::watcherTurnedAway()
{
    // A refused caller gets nothing and costs nothing: no table, no line to the opponent, no
    // page; callers in a loop make one local line a minute.
    const QDateTime now = m_clock.now();
    if (m_lastTurnedAwayLine.isValid() &&
        std::abs(m_lastTurnedAwayLine.secsTo(now)) < TurnedAwayLineSeconds)
        return;
    m_lastTurnedAwayLine = now;
    m_play.log.AddToLog(ConnectionText::WatcherTurnedAway, Game, false);
}

void DuelConnection::peerNotReading(Peer peer)
{
    QString name = peer == Peer::Opponent ? m_play.duel.OpponentName() : m_session.WatcherName();
    if (name.isEmpty()) // a peer that never said who it is
        name =
            peer == Peer::Opponent ? QStringLiteral("the opponent") : QStringLiteral("the watcher");
    m_play.log.AddToLog(ConnectionText::notReading(name), Game, false);
}

QString DuelConnection::deckLoadedLine() const
{
    const TableState &table = m_play.table;
    return m_play.user.UserName + QStringLiteral(" loaded their deck (%1 in Deck, %2 in fusion)")
                                      .arg(table.DeckCards().upperBound())
                                      .arg(table.FusionCards().upperBound());
}

void DuelConnection::enableDuelMenus()
{
    m_session.stopConnectTimer();
    emit hideWindows();
    m_play.commands.setEnabled(cmd::GamePlay, true);
    m_play.commands.setEnabled(cmd::HP, true);
}

void DuelConnection::opponentConnected()
{
    m_handshakeWait.start();
    const bool host = m_session.mode() == ConnectionMode::Host;
    m_link.begin(host, m_address);
    m_play.log.AddToLog(ConnectionText::Connected, Game, false);
    if (host) {
        emit pageRequested(QStringLiteral("duel.php"), m_play.user.UserName);
        m_play.sender.SendToOpponent(
            wire::encode(wire::Hello{m_play.user.UserName, ProtocolVersion, true}));
    } else {
        emit pageRequested(QStringLiteral("whosonline.php"), m_play.user.UserName);
        m_play.commands.setEnabled(cmd::HP, true);
    }
    prepareNewDuel(m_play);
    m_play.log.AddToLog(deckLoadedLine(), Game, true);
    for (int i = 0; i < (host ? 3 : 2); ++i)
        ShuffleDeck(m_play.table, m_play.random);
    m_session.stopConnectTimer();
    m_play.logPlayer(QStringLiteral(" shuffled the deck"));
    emit hideWindows();
    m_play.commands.setEnabled(cmd::GamePlay, true);
    m_session.listenForWatcher();
}

void DuelConnection::opponentLost()
{
    if (!m_link.connectionLost())
        opponentDisconnected();
}

void DuelConnection::waitingStarted()
{
    m_handshakeWait.stop();
    m_play.log.AddToLog(LinkText::waiting(m_play.duel.OpponentName()), Game, false);
    m_play.log.AddToLog(LinkText::unread(m_play.duel.OpponentName()), Game, false);
    m_play.commands.setEnabled(cmd::GamePlay, false);
    m_play.commands.setEnabled(cmd::GiveUpWaiting, true);
}

void DuelConnection::opponentBack()
{
    m_play.commands.setEnabled(cmd::GiveUpWaiting, false);
    m_play.commands.setEnabled(cmd::GamePlay, true);
    m_play.log.AddToLog(LinkText::back(m_play.duel.OpponentName()), Game, false);
    // Whatever was lost in flight, the other side (and the watcher) learns this side's cards
    // afresh.
    sendResync(m_play);
}

void DuelConnection::giveUpWaiting()
{
    if (m_link.rewatching()) {
        m_link.stopWaiting();
        m_play.commands.setEnabled(cmd::GiveUpWaiting, false);
        watcherDisconnected();
        return;
    }
    if (!m_link.waiting())
        return;
    m_link.giveUp();
    opponentDisconnected();
}

void DuelConnection::opponentDisconnected()
{
    m_play.commands.setEnabled(cmd::GiveUpWaiting, false);
    m_handshakeWait.stop();
    // The duel is over: the router closes the ports again, after a host's farewell.
    if (!m_link.farewell())
        m_routerPorts.close();
    m_play.log.AddToLog(ConnectionText::Disconnected, Game, true);
    if (m_logFile.DuelLogging) {
        m_logFile.WriteDuelLog(ConnectionText::Disconnected, true);
        m_logFile.DuelLogging = false;
    }
    m_play.commands.setEnabled(cmd::GamePlay, false);
}

void DuelConnection::watcherConnected()
{
    if (m_session.WatcherMode()) {
        m_play.logPlayer(ConnectionText::NowWatching);
        m_play.sender.SendToOpponent(wire::encode(wire::WatcherHello{m_play.user.UserName}));
        emit hideWindows();
        return;
    }
    // A new watcher is nameless until it says who it is.
    m_session.setWatcherName(QString());
    m_watcherNamed = false;
    m_play.log.AddToLog(ConnectionText::WatcherConnected, Game, true);
    // Tells a watcher that can call back after a drop that this program says goodbye first.
    m_play.sender.sendToWatcher(wire::encode(wire::LinkAlive{}));
    for (const QString &body : watcherStateTransfer())
        m_play.sender.sendToWatcher(body);
    tellWatcherSeats();
    emit hideWindows();
    emit pageRequested(QStringLiteral("duel.php"), m_play.user.UserName);
}

void DuelConnection::watchedDuellistLost()
{
    m_play.log.AddToLog(LinkText::waiting(m_link.watchedAddress()), Game, false);
    m_play.commands.setEnabled(cmd::GiveUpWaiting, true);
}

void DuelConnection::watchedDuellistBack()
{
    m_play.commands.setEnabled(cmd::GiveUpWaiting, false);
    m_play.log.AddToLog(LinkText::back(m_link.watchedAddress()), Game, false);
    // The duellist describes its table again on this new connection.
    forgetTableCards(m_play);
}

void DuelConnection::watcherDisconnected()
{
    m_play.log.AddToLog(m_session.WatcherName() + u' ' + ConnectionText::Disconnected, Game, true);
    SetWatchMode(false);
}

QStringList DuelConnection::watcherStateTransfer() const
{
    return describeTable(m_play.table);
}

void DuelConnection::receive(bool fromWatcher, const QByteArray &bytes)
{
    if (fromWatcher) {
        m_watcherReader.push(bytes, [this](QByteArrayView body) {
            if (!m_session.watcherConnected())
                return false;
            watcherMessage(fromWin1252(body));
            return m_session.watcherConnected();
        });
        return;
    }
    m_link.heardFromPeer();
    QByteArray duelBytes = bytes;
    if (m_link.screening()) {
        duelBytes = m_link.screen(bytes);
        if (duelBytes.isEmpty())
            return;
    }
    // Data from the opponent means the duel is up, whatever happened to the windows meanwhile.
    enableDuelMenus();
    // A failed duel log write is told once the messages are handled, never by a box opened from
    // inside a handler.
    auto tell = std::exchange(m_logFile.showMessage, [this](const QString &text) {
        QMetaObject::invokeMethod(
            this, [this, text] { m_play.notifier.ShowMessage(text); }, Qt::QueuedConnection);
    });
    m_opponentLoop.receive(duelBytes);
    m_logFile.showMessage = std::move(tell);
}

void DuelConnection::watcherMessage(const QString &body)
{
    if (m_session.WatcherMode()) {
        m_dispatcher.ProcessMessage(body);
        return;
    }
    // A duellist takes only chat from its watcher, and its name for the farewell line. A chat
    // body without a speaker is no message: the frames after it are still read.
    const std::optional<wire::Message> message = wire::parse(body).message;
    if (!message)
        return;
    if (const auto *hello = std::get_if<wire::WatcherHello>(&*message)) {
        watcherNamed(hello->name);
        return;
    }
    const auto *chat = std::get_if<wire::Chat>(&*message);
    // A watcher's chat may not come under the table's own speaker or a duellist's name.
    if (!chat || m_play.log.speaksFor(chat->speaker))
        return; // neither shown nor passed on
    passOnWatcherChat(body, *chat);
}

void DuelConnection::passOnWatcherChat(const QString &body, const wire::Chat &chat)
{
    if (m_session.opponentConnected())
        m_session.relayToOpponent(body);
    m_play.log.receiveChat(chat, DuelLog::ChatFrom::Watcher);
}

void DuelConnection::watcherNamed(const QString &name)
{
    // A watcher names itself once per connection.
    if (m_watcherNamed)
        return;
    m_watcherNamed = true;
    setWatcherName(name);
    // No line of a watcher's own comes under the table's name, so this program tells of its
    // arrival, in the words a watching program announces itself with.
    const wire::Chat chat =
        wire::chatLine(Game, DuelLog::escapeChat(name + ConnectionText::NowWatching));
    passOnWatcherChat(wire::encode(chat), chat);
}

void DuelConnection::handshake(const wire::Hello &hello)
{
    m_handshakeWait.stop();
    const ConnectionMode mode = m_session.mode();
    if (mode != ConnectionMode::Host && mode != ConnectionMode::Client)
        return;
    // A duellist takes its opponent's one handshake per connection: a later one would rename the
    // opponent mid-duel and make a client answer again. A watcher sees both sides' handshakes.
    const int handshakesAllowed = m_session.WatcherMode() ? 2 : 1;
    if (m_handshakesTaken >= handshakesAllowed)
        return;
    ++m_handshakesTaken;
    const QString &name = hello.name;
    m_play.duel.setOpponentName(name);
    const QDateTime now = m_clock.now();
    m_logFile.DuelLogName =
        DuelLogFile::nameFor(now.date().month(), now.date().day(), now.date().year(),
                             now.time().hour(), now.time().minute(), name);
    m_play.log.AddToLog(QStringLiteral("Your Opponent is ") + name, Game, false);
    qint64 version = 0;
    if (hello.version) {
        version = *hello.version;
        if (version < 5)
            m_play.log.AddToLog(QStringLiteral("I cannot connect to ") + name +
                                    QStringLiteral("`s version. Its too old"),
                                Game, true);
        if (version < ProtocolVersion)
            m_play.log.AddToLog(name + QStringLiteral("`s version may be outdated...beware"), Game,
                                true);
    }
    // A watcher sees both sides of the handshake; it is no party to it.
    if (m_session.WatcherMode()) {
        emit duellistNamed(m_handshakesTaken == 1, name);
        return;
    }
    if (mode == ConnectionMode::Client && version >= 1)
        m_play.sender.SendToOpponent(
            wire::encode(wire::Hello{m_play.user.UserName, ProtocolVersion, true}));
    // Only now, after the reply that tells the host this side can resume too.
    m_link.peerHello(hello.resumable);
}

} // namespace tavlora
