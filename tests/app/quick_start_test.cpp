/*
 * Tests the quick-start path: reading its options from the command line, finding the deck they
 * name, and applying them to a program's context. Parsing is checked with tables of arguments
 * against the expected fields and an error line. Deck lookup is checked against files written into
 * temporary program and working folders. Applying runs on a TestProgram with its bundled data,
 * whose prompt and URL recorders show that nothing waits for the user.
 */
#include "app/quick_start.h"

#include "app/app_context.h"
#include "app/startup.h"
#include "support/test_support.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TestProgram;
using Role = QuickStart::Role;

namespace {

// Adds the program name at the front, since parseQuickStart takes the whole argument list and
// hands that name back as the first item of rest.
QuickStartParse parse(QStringList arguments)
{
    arguments.prepend(QStringLiteral("tavlora"));
    return parseQuickStart(arguments);
}

} // namespace

TEST(QuickStartParse, TakesItsOptionsAndLeavesTheRest)
{
    struct Case {
        QStringList arguments;
        Role role;
        std::optional<quint16> listenPort;
        QString address;
        std::optional<quint16> watcherPort;
        QString deck;
        QString name;
        bool logDuel;
        QStringList rest; // after the program name
    };
    // Each case gives the arguments, then the expected role, ports, address, deck, name, log flag
    // and leftover arguments. Options it does not know, such as -platform and --dir, pass to rest
    // with their values and in their order. For example, "--listen --deck a.dek -platform
    // offscreen" gives Host with no port, deck a.dek, and rest "-platform offscreen".
    const QList<Case> cases = {
        {{"--listen"}, Role::Host, {}, {}, {}, {}, {}, false, {}},
        {{"--listen", "7300"}, Role::Host, 7300, {}, {}, {}, {}, false, {}},
        {{"--listen=65535"}, Role::Host, 65535, {}, {}, {}, {}, false, {}},
        // An option after --listen is no port.
        {{"--listen", "--deck", "a.dek", "-platform", "offscreen"},
         Role::Host,
         {},
         {},
         {},
         "a.dek",
         {},
         false,
         {"-platform", "offscreen"}},
        {{"--dir", "/x", "--connect", "127.0.0.1:7300", "--log-duel", "--name", "Ann Lee 2"},
         Role::Client,
         {},
         "127.0.0.1:7300",
         {},
         {},
         "Ann Lee 2",
         true,
         {"--dir", "/x"}},
        {{"--connect=[::1]:7300", "--deck=my deck.dek"},
         Role::Client,
         {},
         "[::1]:7300",
         {},
         "my deck.dek",
         {},
         false,
         {}},
        {{"--watch", "host", "--watch-port", "7400"},
         Role::Watcher,
         {},
         "host",
         7400,
         {},
         {},
         false,
         {}},
        // A port for the watcher alone, and the same role twice: the last value holds.
        {{"--watch-port=9"}, Role::None, {}, {}, 9, {}, {}, false, {}},
        {{"--listen", "1", "--listen", "2"}, Role::Host, 2, {}, {}, {}, {}, false, {}},
        {{"--help", "--version"}, Role::None, {}, {}, {}, {}, {}, false, {"--help", "--version"}},
    };
    for (const Case &c : cases) {
        // All cases share one test, so the trace names the failing one.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const QuickStartParse result = parse(c.arguments);
        EXPECT_EQ(result.error, QString());
        const QuickStart &o = result.options;
        EXPECT_EQ(o.role, c.role);
        EXPECT_EQ(o.listenPort, c.listenPort);
        EXPECT_EQ(o.address, c.address);
        EXPECT_EQ(o.watcherPort, c.watcherPort);
        EXPECT_EQ(o.deck, c.deck);
        EXPECT_EQ(o.name, c.name);
        EXPECT_EQ(o.logDuel, c.logDuel);
        // Rest always begins with the program name that parse added.
        EXPECT_EQ(result.rest, QStringList{"tavlora"} + c.rest);
    }
}

TEST(QuickStartParse, RefusesBadValuesNamingTheOption)
{
    // Each list must be refused. This covers ports outside 1..65535 or not plain digits, missing
    // or empty values, an address with a space, a bad port or an unclosed bracket, and two roles
    // at once. It also covers names that are blank, hold a path or markup, or are GAME, and a
    // value given to the --log-duel flag.
    const QList<QStringList> cases = {
        {"--listen", "0"},
        {"--listen", "65536"},
        {"--listen", "99999999999"},
        {"--listen", "abc"},
        {"--listen=+5"},
        {"--listen="},
        {"--watch-port", "0"},
        {"--watch-port"},
        {"--connect"},
        {"--connect", "two words"},
        {"--connect", "host:0"},
        {"--connect", "host:x"},
        {"--connect", "[::1"},
        {"--watch", ""},
        {"--listen", "--connect", "h"},
        {"--connect", "h", "--watch", "h"},
        {"--watch", "h", "--listen", "7300"},
        {"--name", ""},
        {"--name", "   "},
        {"--name", "../x"},
        {"--name", "<b>x</b>"},
        {"--name", "GAME"},
        {"--name"},
        {"--deck"},
        {"--deck="},
        {"--log-duel=1"},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const QString error = parse(arguments).error;
        // The error must be one non-empty line.
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(u'\n'));
        // The line starts with the option it is about.
        EXPECT_TRUE(error.startsWith(u"--")) << error.toStdString();
    }
}

TEST(QuickStartDeckTest, FindsTheDeckOrSaysWhyNot)
{
    QTemporaryDir program;
    QTemporaryDir working;
    // Makes the parent folders first, so that files under decks/ can be written.
    auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Every deck file holds this same line; empty.dek has no bytes and is refused even for a
    // watcher.
    const QByteArray deck = "3|Lob|Lantern Warden #9\r\n";
    write(program.filePath("decks/starter.dek"), deck);
    write(program.filePath("mine.dek"), deck);
    write(working.filePath("here.dek"), deck);
    write(program.filePath("decks/empty.dek"), "");

    struct Case {
        Role role;
        QString deck;
        QString lastDeck;
        QString found; // empty with error false: no deck to take
        bool error;
    };
    const QString p = program.path();
    // A relative name is found in the program's decks folder, the program folder or the working
    // folder, and an absolute path is taken as it is. The errors cover a missing file, an empty
    // file, a folder, a host with neither deck nor last deck, and a last deck that is gone.
    const QList<Case> cases = {
        {Role::Host, "starter.dek", {}, p + "/decks/starter.dek", false},
        {Role::None, "mine.dek", {}, p + "/mine.dek", false},
        {Role::Client, "here.dek", {}, working.filePath("here.dek"), false},
        {Role::Client, p + "/decks/starter.dek", {}, p + "/decks/starter.dek", false},
        // Listening and connecting fall back on the last deck; watching needs none.
        {Role::Host, {}, "decks/starter.dek", p + "/decks/starter.dek", false},
        {Role::Watcher, {}, {}, {}, false},
        {Role::None, {}, "decks/starter.dek", {}, false},
        {Role::Host, "missing.dek", {}, {}, true},
        {Role::Watcher, "empty.dek", {}, {}, true},
        {Role::None, "decks", {}, {}, true},
        {Role::Host, {}, {}, {}, true},
        {Role::Client, {}, "decks/gone.dek", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.deck + u'|' + c.lastDeck).toStdString());
        // A fresh QuickStart for each case, with only the role and the deck set.
        QuickStart options;
        options.role = c.role;
        options.deck = c.deck;
        const QuickStartDeck result =
            findQuickStartDeck(options, program.path(), c.lastDeck, working.path());
        EXPECT_EQ(result.path, c.found);
        EXPECT_EQ(!result.error.isEmpty(), c.error) << result.error.toStdString();
    }
}

// Started to listen: the deck goes into play without the question, the name and ports hold for
// this run only, and start-up shows nothing that would wait for the user.
TEST(QuickStartApply, ListensWithTheDeckAndAsksNothing)
{
    TestProgram program;
    program.copyBundledData();
    AppContext &ctx = *program.ctx;

    // A first run with no user name: no notice, and the notices wait for an ordinary start.
    ctx.settings.WriteSetting(QStringLiteral("username"), QString());
    const bool quickStart = true;
    // The firsttime value read here is what firstRunNotices is given, so the two calls go in this
    // order.
    const QString firsttime = readStartupSettings(ctx, quickStart);
    firstRunNotices(ctx, firsttime, quickStart);
    EXPECT_EQ(dailyUpdateCheck(ctx, quickStart), AfterStart::Nothing);
    EXPECT_TRUE(program.prompt.shown.empty());
    EXPECT_TRUE(program.urls.opened.isEmpty());
    EXPECT_EQ(ctx.settings.ReadSetting(QStringLiteral("firsttime")), QString());

    QuickStart options;
    options.role = Role::Host;
    // Ports are picked for this run instead of the stored hostport and watcherport, which the last
    // checks show unchanged.
    options.listenPort = test::freePort();
    options.watcherPort = test::freePort();
    options.name = QStringLiteral("Cy");
    const QString deck = program.path(QStringLiteral("decks/starter.dek"));
    // An empty line back means the options were applied with nothing to report.
    EXPECT_EQ(applyQuickStart(ctx, options, deck), QString());

    // The counts of the deck are told (the program sends them to stderr); nothing is asked.
    for (const auto &shown : program.prompt.shown)
        EXPECT_EQ(shown.kind, u"message") << shown.text.toStdString();
    EXPECT_TRUE(ctx.duel.DeckLoaded());
    EXPECT_GT(ctx.table.DeckCards().upperBound(), 0);
    // The name holds in memory only: the stored username stays Newbie, while lastdeck is stored.
    EXPECT_EQ(ctx.user.UserName, u"Cy");
    EXPECT_EQ(ctx.settings.ReadSetting(QStringLiteral("username")), u"Newbie");
    EXPECT_EQ(ctx.settings.ReadSetting(QStringLiteral("lastdeck")), deck);
    EXPECT_TRUE(ctx.session.isListening());
    // The session listens on the chosen ports even though the settings keep 7238 and 7239.
    EXPECT_EQ(ctx.session.opponentServerPort(), *options.listenPort);
    EXPECT_EQ(ctx.session.ports.watcher, *options.watcherPort);
    EXPECT_EQ(ctx.settings.ReadSetting(QStringLiteral("hostport")), u"7238");
    EXPECT_EQ(ctx.settings.ReadSetting(QStringLiteral("watcherport")), u"7239");
}

// A taken duel port is said, not a box.
TEST(QuickStartApply, ATakenPortIsReported)
{
    QTcpServer taken;
    // Port 0 lets the system pick a free port; keeping this server open leaves that port taken.
    ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
    TestProgram program;
    program.copyBundledData();
    QuickStart options;
    options.role = Role::Host;
    options.listenPort = taken.serverPort();
    QString status;
    // Keeps the last listen status text that the connection reports.
    QObject::connect(&program.ctx->connection, &DuelConnection::listenStatusChanged,
                     [&](const QString &text) { status = text; });
    const QString line =
        applyQuickStart(*program.ctx, options, program.path(QStringLiteral("decks/starter.dek")));
    EXPECT_TRUE(line.isEmpty()) << line.toStdString(); // the status says it
    // The status begins "Port N is in use", where N is the taken port, for example "Port 40123 is
    // in use".
    EXPECT_TRUE(status.startsWith(QStringLiteral("Port ") + QString::number(taken.serverPort()) +
                                  QStringLiteral(" is in use")))
        << status.toStdString();
}
