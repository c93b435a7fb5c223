#include "app/app_context.h"
#include "app/main_window.h"
#include "app/presence_report.h"
#include "app/program_folder.h"
#include "app/program_steps.h"
#include "app/qt_user_prompt.h"
#include "app/quick_start.h"
#include "base/version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <random>

using namespace tavlora;

namespace {

struct Options {
    bool help = false;
    bool version = false;
    QString dir;
    QString helpText;
    QString error;
};

// Parsed before any application object exists, so --help and --version need no display. The
// quick start's options are already taken out; they are here for --help.
Options parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tavlora: a table for duels of the card game Kestrith."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Shows this help."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Shows the program's version."));
    const QCommandLineOption dirOption(
        QStringLiteral("dir"),
        QStringLiteral("Uses FOLDER as the program folder (sets, images, decks, settings)."),
        QStringLiteral("FOLDER"));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    parser.addOption(dirOption);
    for (const QuickStartHelp &help : quickStartHelp())
        parser.addOption(QCommandLineOption(help.names, help.description, help.valueName));
    // Qt's own options (-platform and the like) pass through to the application.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    Options options;
    if (!parser.parse(arguments) && !parser.unknownOptionNames().isEmpty()) {
        const QStringList unknown = parser.unknownOptionNames();
        const bool qtOption =
            unknown.size() == 1 && (unknown[0] == u"platform" || unknown[0] == u"style");
        if (!qtOption)
            options.error = parser.errorText();
    }
    options.help = parser.isSet(helpOption);
    options.version = parser.isSet(versionOption);
    options.dir = parser.value(dirOption);
    options.helpText =
        parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("tavlora"));
    return options;
}

volatile std::sig_atomic_t endRequested = 0;

void requestEnd(int)
{
    endRequested = 1;
}

// SIGTERM and SIGINT end the program as a confirmed close would, without the question, so the
// duel log reaches its file. The handler only sets a flag; the event loop looks at it.
void endOnSignals(AppContext &ctx)
{
    std::signal(SIGTERM, requestEnd);
    std::signal(SIGINT, requestEnd);
    auto *poll = new QTimer(&ctx);
    QObject::connect(poll, &QTimer::timeout, &ctx, [&ctx, poll] {
        if (!endRequested)
            return;
        poll->stop();
        shutDown(ctx);
        QApplication::exit(0);
    });
    poll->start(100);
}

void printLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

// Until a quick start has listened or connected, its messages go to stderr: no box may wait for
// a user who started the program from a script. Everything else goes to the windows.
class QuickStartPrompt : public UserPrompt {
public:
    explicit QuickStartPrompt(UserPrompt &windows)
        : m_windows(windows)
    {}
    bool toStderr = false;

    void showMessage(const QString &text, const QString &caption) override
    {
        if (toStderr)
            printLine(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        else
            m_windows.showMessage(text, caption);
    }
    bool askYesNo(const QString &text, const QString &caption) override
    {
        return m_windows.askYesNo(text, caption);
    }
    std::optional<QString> askText(const QString &prompt, const QString &title,
                                   const QString &initial) override
    {
        return m_windows.askText(prompt, title, initial);
    }
    QString openFileName(const QString &caption, const QString &startPath,
                         const QString &filter) override
    {
        return m_windows.openFileName(caption, startPath, filter);
    }
    QString saveFileName(const QString &caption, const QString &startPath,
                         const QString &filter) override
    {
        return m_windows.saveFileName(caption, startPath, filter);
    }

private:
    UserPrompt &m_windows;
};

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QuickStartParse quick = parseQuickStart(arguments);
    const Options options = parseOptions(quick.rest);
    if (options.help) {
        std::fputs(qPrintable(options.helpText), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("Tavlora %s\n", qPrintable(appVersion()));
        return 0;
    }
    if (!options.error.isEmpty() || !quick.error.isEmpty()) {
        printLine(options.error.isEmpty() ? quick.error : options.error);
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavlora"));
    QApplication::setOrganizationName(QStringLiteral("Tavlora"));

    const ProgramFolderChoice folder = chooseProgramFolder(
        options.dir, qEnvironmentVariable("TAVLORA_DIR"), QApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    QDir().mkpath(folder.path);

    // One running program per program folder. Only another program holding the lock refuses
    // the start: a folder that cannot be written runs on, saving nothing.
    QLockFile lock(folder.path + QStringLiteral("/tavlora.lock"));
    const FolderLock folderLock = lockProgramFolder(lock);
    if (folderLock == FolderLock::Taken) {
        std::fprintf(stderr, "Tavlora is already running on %s\n", qPrintable(folder.path));
        return 1;
    }
    const bool readOnly = folderLock == FolderLock::Unwritable;
    if (folder.isUserFolder || !QDir(folder.path + QStringLiteral("/sets")).exists())
        fillFromBundledData(QStringLiteral(":/bundled"), folder.path);

    QtUserPrompt windowPrompt;
    QuickStartPrompt prompt(windowPrompt);
    // Started from the command line to listen, connect or watch.
    const bool quickStart = quick.options.active();
    prompt.toStderr = quickStart;
    SystemClock clock;
    MtRandomSource random(std::random_device{}());
    DesktopUrlOpener urls;
    NetworkPageLoader browser;
    AppContext ctx(folder.path, {&prompt, &clock, &random, &urls, nullptr,
                                 [] { return std::make_unique<PortMapper>(); }});
    const QuickStartDeck deck = findQuickStartDeck(
        quick.options, folder.path, ctx.settings.ReadSetting(QStringLiteral("lastdeck")),
        QDir::currentPath());
    if (!deck.error.isEmpty()) {
        printLine(deck.error);
        return 2;
    }
    endOnSignals(ctx);

    MainWindow window(ctx, browser);
    windowPrompt.setParentWindow(&window);
    window.startUp(quickStart);
    if (readOnly)
        ctx.notifier.ShowMessage(readOnlyFolderMessage(folder.path));
    if (quickStart) {
        // A scripted start reads how the connection goes from stderr; the player, who sees no
        // connection window, reads it in the log.
        ctx.connection.setStatusInLog(true);
        QObject::connect(&ctx.connection, &DuelConnection::listenStatusChanged, &printLine);
        QObject::connect(&ctx.connection, &DuelConnection::connectStatusChanged, &printLine);
        QObject::connect(&ctx.connection, &DuelConnection::addressChanged, [](const QString &line) {
            if (!line.isEmpty())
                printLine(line);
        });
        // A watcher hears no handshake when it joins a duel under way: it says it is in.
        QObject::connect(&ctx.session, &Session::watcherConnectionChanged, [&ctx](bool up) {
            if (up && ctx.session.WatcherMode())
                printLine(ConnectionText::Connected);
        });
        QObject::connect(&ctx.duel, &DuelState::opponentNameChanged, [](const QString &name) {
            printLine(QStringLiteral("Your Opponent is ") + name);
        });
    }
    const QString refused = applyQuickStart(ctx, quick.options, deck.path);
    if (!refused.isEmpty()) {
        printLine(refused);
        ctx.log.AddToLog(refused, QStringLiteral("Game"), false);
    }
    prompt.toStderr = false;
    return app.exec();
}
