/*
 * Drives the main window's start-up and shut-down against a TestProgram, whose prompt, urls,
 * browser and clock record what the program does. The tests then check what reached the user, the
 * settings file and the window. StartedProgram builds the window, attaches signal spies to it and
 * only then calls startUp, so each request raised during start-up is counted. chatAlphaFrom and
 * FormAResize are checked directly against tables of cases. The last two tests run the built
 * executable as separate processes to check the folder lock and the command-line answers.
 */
#include "app/form_layout.h"
#include "app/main_window.h"
#include "app/presence_report.h"
#include "app/startup.h"
#include "support/test_support.h"
#include "table/table_view.h"
#include "textio/ini_file.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QThread>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TestProgram;

namespace {

// A started main window together with the spies it needs. program is declared first because window
// is built from its context and browser, and members are destroyed in reverse order, so the window
// goes before the program it uses.
struct StartedProgram {
    TestProgram program;
    std::unique_ptr<MainWindow> window;
    // Each spy counts one request the window emits: the deck editor, the update window and a
    // verification. The tests compare only how many times each fired.
    std::unique_ptr<QSignalSpy> deckEditor;
    std::unique_ptr<QSignalSpy> updateWindow;
    std::unique_ptr<QSignalSpy> verify;

    // isNull, not isEmpty, decides whether a file is written, so the default null array leaves the
    // folder without settings.ini. bundled=false leaves out the bundled data, including the
    // playfields.
    explicit StartedProgram(const QByteArray &settings = {}, bool bundled = true)
    {
        if (bundled)
            program.copyBundledData();
        if (!settings.isNull())
            program.writeFile(QStringLiteral("settings.ini"), settings);
        window = std::make_unique<MainWindow>(*program.ctx, program.browser);
        // The spies are attached before startUp so that signals emitted inside startUp are
        // recorded.
        deckEditor = std::make_unique<QSignalSpy>(window.get(), &MainWindow::deckEditorRequested);
        updateWindow =
            std::make_unique<QSignalSpy>(window.get(), &MainWindow::updateWindowRequested);
        verify = std::make_unique<QSignalSpy>(window.get(), &MainWindow::verifyRequested);
        window->startUp();
    }
    // Reads the value as it is stored through the context's Settings, which can differ from the
    // value in use: "a*b*" is stored while "ab" is used.
    QString setting(const char *key) const
    {
        return program.ctx->settings.ReadSetting(QString::fromLatin1(key));
    }
};

} // namespace

TEST(Startup, FirstRunOnAnEmptyFolderWritesTheDefaultsBack)
{
    // A null array and no bundled data mean start-up meets an empty folder with no settings.ini at
    // all.
    StartedProgram s(QByteArray(), false);
    const AppContext &ctx = *s.program.ctx;
    // The three first-run prompts come in this order, the first carries the window caption, and
    // exactly one page is opened: the first-time page.
    EXPECT_EQ(
        s.program.prompt.messages(),
        QStringList({StartupText::SetUsername, StartupText::FirstTime, StartupText::PleaseRead}));
    EXPECT_EQ(s.program.prompt.shown.front().caption, QStringLiteral("TavloraV0.6.3"));
    ASSERT_EQ(s.program.urls.opened.size(), 1);
    EXPECT_EQ(s.program.urls.opened[0].toString(), ctx.web.page(QStringLiteral("firsttime.html")));

    // The defaults are both used and written back: the name, the macro slots, the wallpaper path,
    // the update day, and firsttime set to "no".
    EXPECT_EQ(ctx.user.UserName, QStringLiteral("Newbie"));
    EXPECT_EQ(s.setting("username"), QStringLiteral("Newbie"));
    EXPECT_EQ(s.setting("slot1"), QStringLiteral("Heads or Tails?"));
    EXPECT_EQ(s.setting("slot6"), QStringLiteral("Non-Ladder!"));
    EXPECT_EQ(s.setting("slot9"), QStringLiteral("Change Me!"));
    EXPECT_EQ(s.setting("wallpaper"), s.program.path(QStringLiteral("playfields/feltmat1.gif")));
    EXPECT_EQ(s.setting("updateday"), QStringLiteral("14"));
    EXPECT_EQ(s.setting("firsttime"), QStringLiteral("no"));
    EXPECT_EQ(ctx.preferences.ChatAlpha, 200);
    // A first run asks for the deck editor but for neither the update window nor a verification.
    EXPECT_EQ(s.deckEditor->count(), 1);
    EXPECT_EQ(s.updateWindow->count(), 0);
    EXPECT_EQ(s.verify->count(), 0);
    // The wallpaper setting names a playfield that was never copied into this folder, so the table
    // has no image even though the path was written.
    EXPECT_TRUE(s.window->tableView()->wallpaper().isNull()); // no playfield in an empty folder
    // The file is written with CRLF line ends and an upper-case key, with SLOT1 directly after the
    // section header.
    EXPECT_TRUE(tavlora::test::readFile(s.program.path(QStringLiteral("settings.ini")))
                    .startsWith("[settings]\r\nSLOT1=Heads or Tails?\r\n"));
}

TEST(Startup, TheWindowIsLeftAsTheSequenceSaysWithFourWelcomeLines)
{
    // With firsttime=no and updateday=14 set, start-up shows no prompt at all.
    StartedProgram s(
        "[settings]\r\nusername=a*b*\r\nfirsttime=no\r\nupdateday=14\r\nslot2=Go!\r\n");
    MainWindow &w = *s.window;
    const AppContext &ctx = *s.program.ctx;
    EXPECT_TRUE(s.program.prompt.shown.empty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tavlora V0.6.3"));
    // Stars are stripped from the name in use while the stored setting keeps them: "a*b*" becomes
    // "ab".
    EXPECT_EQ(ctx.user.UserName, QStringLiteral("ab"));
    EXPECT_EQ(s.setting("username"), QStringLiteral("a*b*"));
    // The duel log name is built from the test clock, so it is fixed here.
    EXPECT_EQ(ctx.logFile.DuelLogName, QStringLiteral("1-14-2003_9-5.tvla"));
    EXPECT_EQ(ctx.duel.OpponentName(), QStringLiteral("CPU"));
    // With no connection the duel is played alone, against the CPU.
    EXPECT_EQ(ctx.session.mode(), ConnectionMode::Alone);

    // The log is split on CRLF with empty parts skipped, so blank lines do not count toward the
    // four.
    const QStringList lines = ctx.log.plainText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("<Game> Tavlora V0.6.3 by Zanthor Loaded!"));
    // Only the fixed text around each link is checked; the site addresses inside are not.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("<Game> Visit https://")));
    EXPECT_TRUE(lines[1].endsWith(
        QStringLiteral(" for updates and news. Clicking the links will bring up the sites.")));
    EXPECT_TRUE(lines[2].startsWith(
        QStringLiteral("<Game> For Kestrith Strategies, Decks, & News Check out http://")));
    EXPECT_EQ(lines[3], QStringLiteral("<Game> Double Click to Undock/Dock this chat. Clicking the "
                                       "card names will bring up info on the left"));

    // The verify and loss-report actions start hidden, and the fusion search action and the
    // gameplay and HP menus start disabled.
    EXPECT_FALSE(w.action(QStringLiteral("VerifyUsername"))->isVisible());
    EXPECT_FALSE(w.action(QStringLiteral("SubmitLoss"))->isVisible());
    EXPECT_FALSE(w.action(QStringLiteral("SearchFusionDeck"))->isEnabled());
    EXPECT_FALSE(w.menu(QStringLiteral("gameplay"))->isEnabled());
    EXPECT_FALSE(w.menu(QStringLiteral("HP"))->isEnabled());
    // Macro2 takes its text from slot2 in the file; Macro3 shows text that the file does not set.
    EXPECT_EQ(w.action(QStringLiteral("Macro2"))->text(), QStringLiteral("Go!"));
    EXPECT_EQ(w.action(QStringLiteral("Macro3"))->text(), QStringLiteral("Tails!"));
    EXPECT_EQ(w.action(QStringLiteral("drawcard"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+D")));
    EXPECT_EQ(w.action(QStringLiteral("ChangePlayField"))->text(),
              QStringLiteral("Change Playfiled"));
    EXPECT_EQ(w.action(QStringLiteral("Subtract25"))->text(), QStringLiteral("Subtract 25"));
    EXPECT_EQ(w.action(QStringLiteral("sub500"))->text(), QStringLiteral("Subtract 500"));
    EXPECT_EQ(w.action(QStringLiteral("add1000"))->text(), QStringLiteral("Add 1000"));
    // Object names and shown texts differ (Slot1(4) shows Slot5), so every lookup goes by object
    // name.
    EXPECT_EQ(w.action(QStringLiteral("Slot1(4)"))->text(), QStringLiteral("Slot5"));

    // The label colours, the opponent label text and the bold life-point box reading 8000 are all
    // part of the state start-up must leave.
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("draw"))->palette().color(QPalette::WindowText),
              QColor(0, 0, 255));
    EXPECT_EQ(
        w.findChild<QLabel *>(QStringLiteral("OppTurn"))->palette().color(QPalette::WindowText),
        QColor(0, 0, 0));
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Label7"))->text(),
              QStringLiteral("Opp.`s LP:"));
    auto *text1 = w.findChild<QTextEdit *>(QStringLiteral("text1"));
    EXPECT_EQ(text1->toPlainText(), QStringLiteral("8000"));
    EXPECT_TRUE(text1->font().bold());
    // With the bundled data present, the default playfield loads, unlike in the empty-folder test.
    EXPECT_FALSE(w.tableView()->wallpaper().isNull());
    EXPECT_EQ(s.deckEditor->count(), 1);
}

TEST(Startup, ABrokenSettingsFileReadsAsEmptyAndKeepsItsBytes)
{
    // The explicit length keeps the bytes after the first NUL; the one-argument constructor would
    // stop there.
    const QByteArray junk("\x00\x01\xff[settings\r\nusername\n\x00=\xfe\r\n", 24);
    StartedProgram s(junk + QByteArray(5000, 'x') + "\n[settings]\n[settings]\n");
    // A file like this reads as empty, so start-up falls back to the default name. The junk and
    // the filler still stand at the start of the file after the default is written.
    EXPECT_EQ(s.program.ctx->user.UserName, QStringLiteral("Newbie"));
    EXPECT_EQ(s.setting("username"), QStringLiteral("Newbie"));
    EXPECT_TRUE(tavlora::test::readFile(s.program.path(QStringLiteral("settings.ini")))
                    .startsWith(junk + QByteArray(5000, 'x')));
    EXPECT_EQ(s.deckEditor->count(), 1);
}

TEST(Startup, DailyUpdateCheckAndAutoVerify)
{
    struct Case {
        const char *updateday;
        bool updateWindow;
        const char *written;
    };
    // A stored day of 14 or 33 opens no update window and is kept. A day of 3 opens the window and
    // is rewritten as 14. "abc" opens nothing but is rewritten as 14. The deck editor is requested
    // exactly when the update window is not.
    for (const Case c : {Case{"14", false, "14"}, Case{"33", false, "33"}, Case{"3", true, "14"},
                         Case{"abc", false, "14"}}) {
        StartedProgram s(
            "[settings]\r\nusername=Ann\r\nfirsttime=no\r\nautoverify=1\r\nupdateday=" +
            QByteArray(c.updateday) + "\r\n");
        EXPECT_EQ(s.updateWindow->count(), c.updateWindow ? 1 : 0) << c.updateday;
        EXPECT_EQ(s.deckEditor->count(), c.updateWindow ? 0 : 1) << c.updateday;
        EXPECT_EQ(s.setting("updateday"), QString::fromLatin1(c.written)) << c.updateday;
        // autoverify=1 requests one verification in every case, whatever the update day.
        EXPECT_EQ(s.verify->count(), 1);
    }
}

TEST(Startup, ChatAlphaFromTheSetting)
{
    // Per these cases, values from 2 to 255 are kept, 400 is clamped to 255, and 0, 1, negative,
    // empty or non-numeric text all give 200.
    const std::pair<const char *, int> cases[] = {
        {"1", 200},   {"0", 200}, {"abc", 200}, {"", 200},
        {"150", 150}, {"2", 2},   {"400", 255}, {"-5", 200},
    };
    for (const auto &[text, alpha] : cases)
        EXPECT_EQ(chatAlphaFrom(QString::fromLatin1(text)), alpha) << text;
}

TEST(FormAResize, SnapsToTheMinimumAndLaysOutTheChat)
{
    // A 100x100 request snaps up to the 9400x7500 minimum window. The play-surface sizes are
    // checked exactly as FormAResize returns them.
    const FormLayout tiny = FormAResize(QSize(100, 100), true);
    EXPECT_EQ(tiny.window, QSize(9400, 7500));
    EXPECT_EQ(tiny.playsurfaceWidth, 10060);
    EXPECT_EQ(tiny.playsurfaceHeight, 6380);

    // In a docked 15000x12000 window the chat sits below the play surface. The play surface is
    // 10000 high, the chat starts at 10300, is 4200 high and is as wide as the play surface,
    // 12940.
    const FormLayout big = FormAResize(QSize(15000, 12000), true);
    EXPECT_EQ(big.playsurfaceWidth, 12940);
    EXPECT_EQ(big.playsurfaceHeight, 10000);
    EXPECT_EQ(big.handHeight, 5000);
    EXPECT_EQ(big.chattextTop, 10900);
    EXPECT_EQ(big.chattextWidth, 12170);
    EXPECT_EQ(big.chatsendLeft, 14120);
    EXPECT_EQ(big.chatTop, 10300);
    EXPECT_EQ(big.chatHeight, 4200);
    EXPECT_EQ(big.chatWidth, 12940);

    // Undocked, the play surface gains 900 in height, reaching 10900, the same value chattextTop
    // has when docked.
    const FormLayout undocked = FormAResize(QSize(15000, 12000), false);
    EXPECT_EQ(undocked.playsurfaceHeight, 10900);
}

TEST(Startup, TheWindowCannotBeMadeSmallerThanTheMinimum)
{
    StartedProgram s("[settings]\r\nusername=Ann\r\nfirsttime=no\r\nupdateday=14\r\n");
    // A resize to 10x10 pixels must be refused. The width and height times TwipsPerPixel are
    // compared with the minimums, less a margin of 15.
    s.window->resize(10, 10);
    EXPECT_GE(s.window->width() * FormDesign::TwipsPerPixel, FormDesign::MinWidth - 15);
    EXPECT_GE(s.window->height() * FormDesign::TwipsPerPixel, FormDesign::MinHeight - 15);
}

TEST(Shutdown, NoKeepsTheProgramRunningAndYesUnloadsTheTable)
{
    StartedProgram s("[settings]\r\nusername=Ann\r\nfirsttime=no\r\nupdateday=14\r\n");
    AppContext &ctx = *s.program.ctx;
    // A table control is made in slot 7 so that the test can see whether closing unloads the
    // table.
    ASSERT_TRUE(ctx.table.EnsureTableSlot(7));
    QSignalSpy others(s.window.get(), &MainWindow::closeOtherWindows);

    // The test prompt answers No: close is refused, the window and the control stay, and the quit
    // question was the last prompt shown.
    s.program.prompt.yesNoAnswers = {false};
    EXPECT_FALSE(s.window->close());
    EXPECT_TRUE(s.window->isVisible());
    EXPECT_TRUE(ctx.table.ControlExists(7));
    EXPECT_EQ(s.program.prompt.shown.back().text, StartupText::QuitQuestion);
    EXPECT_EQ(s.program.prompt.shown.back().caption, QStringLiteral("Tavlora V0.6.3"));

    // Duel logging is switched on before the Yes, so after closing, the file at DuelLogName is
    // expected to hold bytes.
    ctx.logFile.DuelLogging = true;
    s.program.prompt.yesNoAnswers = {true};
    EXPECT_TRUE(s.window->close());
    EXPECT_FALSE(ctx.table.ControlExists(7));
    // Closing asks the other windows to close exactly once.
    EXPECT_EQ(others.count(), 1);
    EXPECT_FALSE(tavlora::test::readFile(s.program.path(ctx.logFile.DuelLogName)).isEmpty());
}

TEST(Startup, AWallpaperIsReadWithThePictureLimits)
{
    // Day 33, like 14, opens no update window, and start-up ends with the default playfield as the
    // wallpaper.
    StartedProgram s("[settings]\r\nusername=Ann\r\nfirsttime=no\r\nupdateday=33\r\n");
    TableView &table = *s.window->tableView();
    const QImage felt = table.wallpaper();
    ASSERT_FALSE(felt.isNull());
    // A GIF that claims 60000 x 60000 pixels is not decoded; the table keeps its wallpaper.
    QByteArray huge("GIF89a");
    huge += QByteArray::fromHex("60ea60ea000000"
                                "2c0000000060ea60ea00"
                                "02024c01003b");
    s.program.writeFile(QStringLiteral("playfields/huge.gif"), huge);
    // A picture past the limits, or a file that does not exist, leaves the wallpaper as it was;
    // comparing with felt shows the image is unchanged.
    s.window->SetWallpaper(s.program.path(QStringLiteral("playfields/huge.gif")));
    EXPECT_EQ(table.wallpaper(), felt);
    s.window->SetWallpaper(s.program.path(QStringLiteral("playfields/none.gif")));
    EXPECT_EQ(table.wallpaper(), felt);
    // A small valid picture written now does replace the wallpaper, at its own size of 8x6.
    QImage small(8, 6, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(s.program.path(QStringLiteral("playfields/red.png"))));
    s.window->SetWallpaper(s.program.path(QStringLiteral("playfields/red.png")));
    EXPECT_EQ(table.wallpaper().size(), QSize(8, 6));
}

TEST(Presence, ReportsOnlyWhileConnectedByMinute)
{
    TestProgram p;
    AppContext &ctx = *p.ctx;
    ctx.user.UserName = QStringLiteral("A&b c");
    PresenceReport report(ctx, p.browser);
    // Before any connection, a tick at minute 3 makes no browser call.
    p.clock.time.setTime(QTime(10, 3));
    report.tick();
    EXPECT_TRUE(p.browser.calls.isEmpty()); // not connected

    // Once connected, ticks at minutes 3, 8 and 4 give these four calls in this order. They are a
    // load of the who's-online page with the name percent-encoded ("A&b c" becomes "A%26b%20c"),
    // two refreshes, and a load of the ranking counter.
    const auto opponent = tavlora::test::connectOpponent(ctx);
    ASSERT_TRUE(opponent);

    for (int minute : {3, 8, 4}) {
        p.clock.time.setTime(QTime(10, minute));
        report.tick();
    }
    EXPECT_EQ(p.browser.calls, QStringList({QStringLiteral("load ") + ctx.web.serviceBase +
                                                QStringLiteral("whosonline.php?username=A%26b%20c"),
                                            QStringLiteral("refresh"), QStringLiteral("refresh"),
                                            QStringLiteral("load ") + ctx.web.rankingCounter}));
}

TEST(SecondInstance, EndsAtStartUpOnTheSameFolder)
{
    TestProgram p;
    p.copyBundledData();
    // The settings are preset so the child's start-up is neither a first run nor a day that opens
    // the update window.
    p.writeFile(QStringLiteral("settings.ini"),
                "[settings]\r\nusername=Ann\r\nfirsttime=no\r\nupdateday=33\r\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child processes start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(TAVLORA_EXECUTABLE), {QStringLiteral("--dir"), p.dir.path()});
    ASSERT_TRUE(first.waitForStarted());
    // The first program holds the folder once its lock file exists.
    for (int i = 0; i < 200 && !QFile::exists(p.path(QStringLiteral("tavlora.lock"))); ++i)
        QThread::msleep(25);
    // The poll above waits at most 200 times 25 ms, about five seconds, before this check fails.
    ASSERT_TRUE(QFile::exists(p.path(QStringLiteral("tavlora.lock"))));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(TAVLORA_EXECUTABLE), {QStringLiteral("--dir"), p.dir.path()});
    // The second start on the same folder must end on its own within 20 s, with exit code 1, while
    // the first keeps running.
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
    // The first process is killed and waited for so that it does not outlive the test.
    first.kill();
    first.waitForFinished();
}

TEST(CommandLine, HelpAndVersionNeedNoDisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With DISPLAY and QT_QPA_PLATFORM removed, --version and --help must still print their
    // answers and exit with 0.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess version;
    version.setProcessEnvironment(env);
    version.start(QStringLiteral(TAVLORA_EXECUTABLE), {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(10000));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_EQ(version.readAllStandardOutput().trimmed(), QByteArray("Tavlora V0.6.3"));
    QProcess help;
    help.setProcessEnvironment(env);
    help.start(QStringLiteral(TAVLORA_EXECUTABLE), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("--dir"));
}
