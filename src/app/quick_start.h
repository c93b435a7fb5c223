#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavlora {

class AppContext;

// The command-line quick start: a duel begun from the command line, for people who duel often
// and for scripts. Its options are read apart from the program's other options.
struct QuickStart {
    enum class Role { None, Host, Client, Watcher };
    Role role = Role::None;
    // --listen PORT: the duel port for this run (else the setting).
    std::optional<quint16> listenPort;
    // --connect or --watch: "host", "host:port" or "[IPv6]:port".
    QString address;
    // --watch-port: where this duellist accepts its watcher, for this run.
    std::optional<quint16> watcherPort;
    QString deck;
    QString name;
    bool logDuel = false;

    // Listening, connecting or watching: start-up shows nothing that waits for the user.
    bool active() const { return role != Role::None; }
    // Listening and connecting need a deck in play; watching does not.
    bool needsDeck() const { return role == Role::Host || role == Role::Client; }
};

struct QuickStartParse {
    QuickStart options;
    // The arguments that are not the quick start's, in order, the program name first.
    QStringList rest;
    // One line saying what is wrong; empty when the options are good.
    QString error;
};

// Takes the quick-start options out of the program's arguments (argument 0 is the program):
// --listen [PORT] (also --listen=PORT), --connect HOST[:PORT], --watch HOST[:PORT],
// --watch-port PORT, --deck FILE, --name NAME, --log-duel. Ports are 1..65535, an address is
// what the connect window takes, a name is plain text (not "game"), and at most one of
// --listen, --connect and --watch is given.
QuickStartParse parseQuickStart(const QStringList &arguments);

// The options' lines for --help: name, value name and description.
struct QuickStartHelp {
    QStringList names;
    QString valueName;
    QString description;
};
QList<QuickStartHelp> quickStartHelp();

// Where the deck comes from: --deck (an absolute path, or relative to the working folder, the
// program folder or its decks folder), else for listening and connecting the last deck
// ("lastdeck", relative to the program folder). The path, empty when no deck is to be taken
// into play, or an error line when --deck names no readable deck file or a deck is needed and
// there is none.
struct QuickStartDeck {
    QString path;
    QString error;
};
QuickStartDeck findQuickStartDeck(const QuickStart &options, const QString &programDir,
                                  const QString &lastDeck, const QString &workingDir);

// After start-up: the name for this run, the deck taken into play as "Use this deck." takes it
// (its legality checks, no question), the ports for this run, then listening, connecting or
// watching. Returns a line for the user when the duel could not be started (the deck failed
// its checks), else empty; how listening or connecting goes is told by the connection's status
// lines.
QString applyQuickStart(AppContext &ctx, const QuickStart &options, const QString &deckPath);

} // namespace tavlora
