/*
 * Turns the quick-start command-line options into settings for one run. parseQuickStart reads the
 * arguments into QuickStart and passes the rest on. findQuickStartDeck then finds the deck file.
 * Last, applyQuickStart sets the name and ports, takes the deck into play, and listens, connects
 * or watches. Each step reports failure as a text for the user rather than stopping.
 */
#include "quick_start.h"

#include "app/app_context.h"
#include "app/settings_rules.h"
#include "decks/deck_list.h"
#include "decks/deck_loader.h"
#include "net/session.h"
#include "textio/file_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavlora {

namespace {

std::optional<quint16> portValue(const QString &text)
{
    // More than five characters can't be a port, and the length check keeps toUInt away from
    // overlong digit strings. Only digits pass the loop, so "+80", " 80" and "-1" fail. "08080"
    // passes as 8080, while "0" and "65536" fail the range check.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const uint value = text.toUInt();
    if (value < 1 || value > 65535)
        return std::nullopt;
    return quint16(value);
}

// The settings window's rule for a user name.
bool isUserName(const QString &name)
{
    return IsPlainText(name) && isRealUserName(name);
}

bool isReadableDeck(const QString &path)
{
    const QFileInfo info(path);
    // An empty file, or one over the deck list's size cap, is refused before any read, and the
    // open proves the file is readable.
    if (!info.isFile() || info.size() == 0 || info.size() > DeckList::MaxFileSize)
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

QString roleOption(QuickStart::Role role)
{
    switch (role) {
    case QuickStart::Role::Host:
        return QStringLiteral("--listen");
    case QuickStart::Role::Client:
        return QStringLiteral("--connect");
    case QuickStart::Role::Watcher:
        return QStringLiteral("--watch");
    case QuickStart::Role::None:
        break;
    }
    return {};
}

} // namespace

QuickStartParse parseQuickStart(const QStringList &arguments)
{
    QuickStartParse result;
    QuickStart &options = result.options;
    // The first argument, the program path, is passed through untouched in rest.
    if (!arguments.isEmpty())
        result.rest.append(arguments.first());

    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        QString option = argument;
        std::optional<QString> attached;
        const qsizetype equals = argument.indexOf(u'=');
        // Only "--name=value" forms split, and only when the name has at least one character.
        // "--=x" and "-x=1" stay whole and end up in rest.
        if (argument.startsWith(QStringLiteral("--")) && equals > 2) {
            option = argument.left(equals);
            attached = argument.mid(equals + 1);
        }
        // The option's value: after "=", else the next argument.
        auto value = [&]() -> std::optional<QString> {
            if (attached)
                return attached;
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        auto fail = [&](const QString &line) {
            result.error = option + QStringLiteral(": ") + line;
            // Returns at once from the parse with the error set and the options read so far.
            return result;
        };
        auto takeRole = [&](QuickStart::Role role) {
            // Repeating the same role is allowed; a second, different role is an error.
            if (options.role != QuickStart::Role::None && options.role != role)
                return false;
            options.role = role;
            return true;
        };
        const QString notPort = QStringLiteral("\"%1\" is not a port (1 to 65535)");

        if (option == u"--listen") {
            if (!takeRole(QuickStart::Role::Host))
                return fail(QStringLiteral("only one of --listen, --connect and --watch"));
            // The port is optional: a following argument that is no option is the port.
            if (!attached && i + 1 < arguments.size() && !arguments[i + 1].startsWith(u'-'))
                attached = arguments[++i];
            if (attached) {
                // For example, "--listen 4000" sets port 4000, "--listen --deck d.ydk" leaves the
                // settings' port, and "--listen=" fails as an empty port.
                options.listenPort = portValue(*attached);
                if (!options.listenPort)
                    return fail(notPort.arg(*attached));
            }
        } else if (option == u"--connect" || option == u"--watch") {
            if (!takeRole(option == u"--connect" ? QuickStart::Role::Client
                                                 : QuickStart::Role::Watcher))
                return fail(QStringLiteral("only one of --listen, --connect and --watch"));
            const auto address = value();
            if (!address)
                return fail(QStringLiteral("needs an address, HOST or HOST:PORT"));
            // The address is only checked here, with DefaultHost as the fallback host; the text
            // itself is kept, trimmed, for the connection to parse again.
            if (!parseHostPort(*address, SessionPorts::DefaultHost))
                return fail(QStringLiteral("\"%1\" is not an address (host, host:port or "
                                           "[IPv6]:port)")
                                .arg(*address));
            options.address = address->trimmed();
        } else if (option == u"--watch-port") {
            const auto port = value();
            if (!port)
                return fail(QStringLiteral("needs a port"));
            options.watcherPort = portValue(*port);
            if (!options.watcherPort)
                return fail(notPort.arg(*port));
        } else if (option == u"--deck") {
            const auto deck = value();
            if (!deck || deck->isEmpty())
                return fail(QStringLiteral("needs a deck file"));
            options.deck = *deck;
        } else if (option == u"--name") {
            const auto name = value();
            if (!name)
                return fail(QStringLiteral("needs a name"));
            if (!isUserName(*name))
                return fail(QStringLiteral("\"%1\" is not a user name (A-Z, a-z, 0-9 and blanks)")
                                .arg(*name));
            // The name is checked as given, then stored with its blanks trimmed.
            options.name = trimBlanks(*name);
        } else if (option == u"--log-duel") {
            if (attached)
                return fail(QStringLiteral("takes no value"));
            options.logDuel = true;
        } else {
            // Any other argument, option or not, is kept in rest in its order.
            result.rest.append(argument);
        }
    }
    return result;
}

QList<QuickStartHelp> quickStartHelp()
{
    // Names are listed without their dashes, and the value placeholder is empty where the option
    // takes none.
    return {
        {{QStringLiteral("listen")},
         {},
         QStringLiteral("Listens for an opponent at start, on the duel port or on the PORT that "
                        "follows (--listen PORT or --listen=PORT).")},
        {{QStringLiteral("connect")},
         QStringLiteral("HOST[:PORT]"),
         QStringLiteral("Connects to a listening opponent at start.")},
        {{QStringLiteral("watch")},
         QStringLiteral("HOST[:PORT]"),
         QStringLiteral("Watches the duel of the duellist at HOST (its watcher port).")},
        {{QStringLiteral("watch-port")},
         QStringLiteral("PORT"),
         QStringLiteral("The port where this duellist accepts a watcher, for this run.")},
        {{QStringLiteral("deck")},
         QStringLiteral("FILE"),
         QStringLiteral("Takes the deck FILE into play at start (else the last deck).")},
        {{QStringLiteral("name")},
         QStringLiteral("NAME"),
         QStringLiteral("Plays as NAME for this run.")},
        {{QStringLiteral("log-duel")}, {}, QStringLiteral("Saves the duel to a duel log file.")},
    };
}

QuickStartDeck findQuickStartDeck(const QuickStart &options, const QString &programDir,
                                  const QString &lastDeck, const QString &workingDir)
{
    if (!options.deck.isEmpty()) {
        QStringList candidates;
        // A relative deck is tried in the working folder, then the program folder, then its decks
        // folder. The first readable one wins and is returned as an absolute path.
        if (QFileInfo(options.deck).isAbsolute())
            candidates << options.deck;
        else
            candidates << QDir(workingDir).filePath(options.deck)
                       << QDir(programDir).filePath(options.deck)
                       << QDir(programDir).filePath(QStringLiteral("decks/") + options.deck);
        for (const QString &candidate : candidates)
            if (isReadableDeck(candidate))
                return {QFileInfo(candidate).absoluteFilePath(), {}};
        return {{}, QStringLiteral("--deck: cannot read the deck file \"%1\"").arg(options.deck)};
    }
    // Without --deck, a role that needs no deck gets neither a path nor an error.
    if (!options.needsDeck())
        return {};
    // The last deck is resolved against the program folder; QDir::filePath leaves an absolute one
    // as it is.
    const QString last = lastDeck.isEmpty() ? QString() : QDir(programDir).filePath(lastDeck);
    if (!last.isEmpty() && isReadableDeck(last))
        return {QFileInfo(last).absoluteFilePath(), {}};
    return {{},
            roleOption(options.role) +
                QStringLiteral(": needs a deck, --deck FILE (there is no last deck to load)")};
}

QString applyQuickStart(AppContext &ctx, const QuickStart &options, const QString &deckPath)
{
    // Name and ports are set before the connection starts, so listening and connecting below use
    // them.
    if (!options.name.isEmpty())
        ctx.user.UserName = options.name;
    // Ports from the command line hold for this run only; the settings keep theirs.
    if (options.listenPort)
        ctx.session.ports.host = *options.listenPort;
    if (options.watcherPort)
        ctx.session.ports.watcher = *options.watcherPort;

    if (!deckPath.isEmpty() &&
        ctx.deckList.LoadDeck(ctx.deckServices, deckPath) == DeckList::LoadResult::Loaded) {
        ctx.deckList.setCurrentDeckPath(ctx.deckServices, deckPath);
        // As the locked editor takes it: the checks, and no question.
        UseThisDeck(ctx.deckPlay, ctx.deckList, true);
    }

    const bool host = options.role == QuickStart::Role::Host;
    switch (options.role) {
    case QuickStart::Role::None:
        return {};
    case QuickStart::Role::Watcher:
        // A watcher needs no deck and starts at once.
        ctx.connection.Connect(options.address, options.logDuel, true);
        return {};
    case QuickStart::Role::Host:
    case QuickStart::Role::Client:
        break;
    }
    // Host and client need a deck in play and a table the connection accepts; the returned text
    // names the role's option.
    if (!ctx.duel.DeckLoaded())
        return roleOption(options.role) + QStringLiteral(": the deck could not be taken into play");
    if (!ctx.connection.mayOpen(host ? ConnectionWindow::Listen : ConnectionWindow::Connect))
        return roleOption(options.role) + QStringLiteral(": the table is not ready for a duel");
    // How listening or connecting goes, a port in use included, is told by the status lines.
    if (host)
        ctx.connection.Listen(options.logDuel);
    else
        ctx.connection.Connect(options.address, options.logDuel, false);
    // An empty result means nothing to report.
    return {};
}

} // namespace tavlora
