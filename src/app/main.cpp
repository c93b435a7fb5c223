#include "app/app_context.h"
#include "app/main_window.h"
#include "app/presence_report.h"
#include "app/program_folder.h"
#include "app/qt_user_prompt.h"
#include "base/version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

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

// Parsed before any application object exists, so --help and --version need no display.
Options parseOptions(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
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

} // namespace

int main(int argc, char **argv)
{
    const Options options = parseOptions(argc, argv);
    if (options.help) {
        std::fputs(qPrintable(options.helpText), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("Tavlora %s\n", qPrintable(appVersion()));
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(options.error));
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

    QtUserPrompt prompt;
    SystemClock clock;
    MtRandomSource random(std::random_device{}());
    DesktopUrlOpener urls;
    NetworkPageLoader browser;
    AppContext ctx(folder.path, {&prompt, &clock, &random, &urls});

    MainWindow window(ctx, browser);
    prompt.setParentWindow(&window);
    window.startUp();
    if (readOnly)
        ctx.ShowMessage(readOnlyFolderMessage(folder.path));
    return app.exec();
}
