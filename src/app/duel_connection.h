#pragma once

#include "net/protocol.h"

#include "app/duel_link.h"
#include "app/router_ports.h"
#include "net/frame_reader.h"
#include "net/session.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace tavlora {

class Clock;
class DuelLogFile;
class Dispatcher;
struct TablePlay;

namespace ConnectionText {
inline const QString PlayedConnect =
    QStringLiteral("You have already played cards, which isnt fair to your opponent.\r\n"
                   "Goto File | Reset Game to reset the playing field.");
inline const QString PlayedListen =
    QStringLiteral("You have already played cards, which isnt fair to your opponent.\r\n"
                   "Goto File | Reset Game to reset the playing field");
inline const QString LoadDeckFirst = QStringLiteral("Please load a deck first");
inline const QString Listening = QStringLiteral("listening....");
inline const QString QuitListening = QStringLiteral("Quit listening");
inline const QString QuitListen = QStringLiteral("Quit listen");
inline const QString TimedOut =
    QStringLiteral("Your Opponent may already be battling or is not listenwindowing");
inline const QString BadAddress = QStringLiteral("That is not an address to connect to");
inline const QString Connected = QStringLiteral("Connected!");
inline const QString Disconnected = QStringLiteral("Disconnected!");
inline const QString WatcherConnected = QStringLiteral("A Watcher has Connected!");
inline const QString NowWatching = QStringLiteral(" is now watching this duel");
inline const QString WatcherTurnedAway = QStringLiteral("A second watcher was turned away.");
inline QString notReading(const QString &name)
{
    return QStringLiteral("The connection to %1 was closed: %1 did not read what was sent.")
        .arg(name);
}
inline QString refused(const QString &address)
{
    return QStringLiteral("Connection refused: nobody is listening at ") + address;
}
inline QString noSuchHost(const QString &address)
{
    return QStringLiteral("No such host: ") + address;
}
inline const QString NotTavlora =
    QStringLiteral("Connected, but the other side does not answer as Tavlora");
inline QString watcherPortTaken(quint16 port, const QString &error)
{
    return QStringLiteral("Watchers cannot connect: port %1 is in use (%2)").arg(port).arg(error);
}
inline QString watching(const QString &name)
{
    return QStringLiteral("Watching: ") + name;
}
} // namespace ConnectionText

// The two windows that start a duel, as the connection sees them.
enum class ConnectionWindow { Connect, Listen };

// Starting, holding and ending a duel's connections: what the Listen and Connect buttons do, the
// host's and the client's steps once the connection is up, the "mi" handshake, the close of the
// connection, watching a duel and being watched (the state sent to a new watcher, its chat), and
// the receiving side of both connections. The windows only show what it says.
class DuelConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int ProtocolVersion = 5;
    // How long a new connection may stay silent before its handshake: a program that says
    // nothing by then is not one this duel can be played with.
    static constexpr int HandshakeWaitMs = 5000;
    // The menus a watching program may not use.
    static const QStringList WatchLockedMenus;

    DuelConnection(TablePlay &play, Session &session, DuelLogFile &logFile, Dispatcher &dispatcher,
                   Clock &clock, QObject *parent = nullptr);

    // Menu "Connect" or "Listen": the refusals (cards already played; no deck, for Listen) as
    // message boxes; otherwise the menu "gameplay" is disabled and true says the window may open.
    // The Connect window opens without a deck, since watching needs none.
    bool mayOpen(ConnectionWindow window);

    // The Listen button: host mode, the duel log on request, the deck numbered for the host's
    // half, every connection closed and both servers listening. False when the duel port could
    // not be taken (the status says why).
    bool Listen(bool logDuel);
    // The Stop Listening button, and closing the listen window before a duel began.
    void stopListening(bool windowClosed);
    // The Connect button: client mode, the deck numbered for the client's half, then a connection
    // to the host or, with watch, to a duellist's watcher port. False, with nothing started, for
    // an address that names no host, and (told) for a duellist without a deck in play.
    bool Connect(const QString &address, bool logDuel, bool watch);
    // Closing the connect window before a duel began.
    void connectWindowClosed();

    // A quick start shows no connection window: the status lines go to the log as well.
    void setStatusInLog(bool inLog) { m_statusInLog = inLog; }
    // How Listen reaches the home router: the mapper's maker (none: no router is ever asked) and
    // whether the player lets it ask.
    void setRouterAccess(PortMapperFactory factory, std::function<bool()> askRouter);
    // While listening: the address to give the opponent, else empty (the listen window's Copy).
    const QString &addressToGive() const { return m_routerPorts.address(); }

    // Tests wait less for the handshake.
    void setHandshakeWait(int milliseconds) { m_handshakeWait.setInterval(milliseconds); }

    // The Game menu's "Give up waiting": a duel waiting for its dropped opponent ends as if the
    // opponent had left, and the opponent learns it when the two programs reach each other
    // again (see DuelLink::giveUp).
    void giveUpWaiting();
    // What tells a dropped link from a quiet one, and takes a dropped duel up again.
    DuelLink &link() { return m_link; }

    // Watch mode locks the table's menus.
    void SetWatchMode(bool on);
    // The Game menu's "Send the watcher away": closes this duellist's watcher connection, which
    // ends as a watcher's own close does.
    void sendWatcherAway();
    // "Watching: " and the name of the program watching this one while one is connected, else
    // empty. The name is cut here, where it is shown.
    QString watchingCaption() const;

    // The state of the table as a new watcher receives it, frame by frame (bodies without the
    // leading "x"). Only cards on the table are described, and a face-down card only as "back".
    QStringList watcherStateTransfer() const;
    // Both duellists as this one tells its watcher: names, life points, whose phase is lit.
    wire::Seats seats() const;

    // The opponent connection's receive loop, to see what it holds.
    const ReceiveLoop &receiveLoop() const { return m_opponentLoop; }

signals:
    // The listen window's status line.
    void listenStatusChanged(const QString &text);
    // The listen window's line on reaching this machine from the internet: the address to give,
    // or why there is none. Empty once listening ends.
    void addressChanged(const QString &text);
    // The connect window's status line.
    void connectStatusChanged(const QString &text);
    // A duel (or watching) began: the connect and listen windows hide.
    void hideWindows();
    // The main window's browser goes to this page of the maker's service.
    void pageRequested(const QString &page, const QString &userName);
    // Someone began or stopped watching this duellist, or named itself (watchingCaption).
    void watchingChanged(const QString &caption);
    // A watching program heard a duellist's handshake: the host speaks first, the client answers.
    void duellistNamed(bool host, const QString &name);

private:
    // A deck is in play; else the player is told to load one.
    bool deckInPlay();
    void openLog(bool logDuel);
    void opponentConnected();
    void opponentDisconnected();
    // The opponent connection ended: the duel waits for the opponent when the two programs
    // agreed on it, else it ends.
    void opponentLost();
    void waitingStarted();
    void opponentBack();
    void watcherConnected();
    // Sends the watcher the seats ("zw~"), as it is greeted and after every change.
    void tellWatcherSeats();
    // A watching program lost its duellist without a goodbye and calls it again (a call that
    // fails comes to neither); the call got through.
    void watchedDuellistLost();
    void watchedDuellistBack();
    void watcherDisconnected();
    void receive(bool fromWatcher, const QByteArray &bytes);
    void handshake(const wire::Hello &hello);
    void watcherMessage(const QString &body);
    // A watcher's chat line, accepted: passed on to the opponent as it came and written with the
    // blank after the speaker.
    void passOnWatcherChat(const QString &body, const wire::Chat &chat);
    void watcherNamed(const QString &name);
    void setWatcherName(const QString &name);
    void watcherTurnedAway();
    void peerNotReading(Peer peer);
    void enableDuelMenus();
    void setListenStatus(const QString &text);
    void setConnectStatus(const QString &text);
    void connectFailed(ConnectFailure why);
    void handshakeMissing();
    QString deckLoadedLine() const;

    TablePlay &m_play;
    Session &m_session;
    DuelLogFile &m_logFile;
    Dispatcher &m_dispatcher;
    Clock &m_clock;
    ReceiveLoop m_opponentLoop;
    FrameReader m_watcherReader;
    // The "mi" messages taken on the current connection (see handshake).
    int m_handshakesTaken = 0;
    // The connected watcher has said who it is.
    bool m_watcherNamed = false;
    // When a turned-away watcher was last told in the log.
    QDateTime m_lastTurnedAwayLine;
    bool m_statusInLog = false;
    // The address of the current attempt, as the player typed it.
    QString m_address;
    // Runs from the connection until the opponent's handshake.
    QTimer m_handshakeWait;
    RouterPorts m_routerPorts;
    DuelLink m_link;
    std::function<bool()> m_askRouter;
};

} // namespace tavlora
