/*
 * Checks the Connect and Listen windows, which are children of the main window found by object
 * name ("connect3", "listenwindow") and opened through the game menu's "connect2" and
 * "Listenwindow2" actions. Each test builds one or two Duellist programs, clicks or fills the real
 * controls, and then reads captions, visibility, the session's mode and the prompts the program
 * showed. Whether the "gameplay" command is enabled shows whether the table's menu is open, and
 * opening either window is expected to close it. Sessions use port 0, so each test listens on
 * ports the system picks and never collides with another test.
 */
#include "app/connect_window.h"
#include "app/listen_window.h"
#include "app/main_window.h"
#include "support/test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <string_view>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TestProgram;

namespace {

// A program with its main window and a deck in play, ready to start a duel.
struct Duellist {
    // Member order matters: ctx refers into program and window is built from ctx, so program must
    // come first, then ctx, then window.
    TestProgram program;
    AppContext &ctx;
    MainWindow window;

    explicit Duellist(const QString &name = QStringLiteral("Ann"))
        : ctx(*program.ctx)
        , window(ctx, program.browser)
    {
        ctx.user.UserName = name;
        // A loaded deck is the starting point, so the Listen window opens without asking for one;
        // the menu test overrides this per case.
        ctx.duel.setDeckLoaded(true);
    }

    QWidget *connectWindow() const { return child<QWidget>("connect3"); }
    QWidget *listenWindow() const { return child<QWidget>("listenwindow"); }
    // findChild searches the whole tree of children, so both windows can be found before they have
    // ever been shown.
    template <typename W> W *child(const char *name) const
    {
        return window.findChild<W *>(QString::fromLatin1(name));
    }
    // A control of one of the two windows.
    template <typename W> W *in(QWidget *dialog, const char *name) const
    {
        return dialog->findChild<W *>(QString::fromLatin1(name));
    }
    // Triggers the named menu action just as choosing it in the menu would.
    void menuItem(const char *name) { window.action(QString::fromLatin1(name))->trigger(); }
    bool gameplayOpen() const { return ctx.commands.isEnabled(QStringLiteral("gameplay")); }
    QString connectStatus() const { return in<QLabel>(connectWindow(), "status")->text(); }
};

// Reads the caption of a label or of any button, check boxes included; "<no caption>" marks any
// other widget, so a mismatch says what kind of control was found.
QString text(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    return QStringLiteral("<no caption>");
}

} // namespace

TEST(ConnectionWindows, ShowEveryControlWithItsCaption)
{
    Duellist d;
    struct Case {
        const char *window;
        const char *control;
        const char *caption;
    };
    // These are the captions before either window is opened; the client's note changes once its
    // window opens, as checked below.
    const Case cases[] = {
        {"connect3", "Label4", "Your IP:"},
        {"connect3", "Label2", "Opponent`s IP:"},
        {"connect3", "Label1", "Note: Your cards will appear in the top playing field"},
        {"connect3", "Check1", "Log Duel"},
        {"connect3", "Check2", "Im Just Watching this Duel. (Port 7239)"},
        {"connect3", "Command1", "Connect"},
        {"connect3", "status", "Status..."},
        {"listenwindow", "Label1", "Your IP:"},
        {"listenwindow", "Label2",
         "Just give the person who wants to connect to you your ip. Then press listen. Once they "
         "connect the game will start. You must be listening BEFORE they try to connect. Your "
         "firewall and router must let them in: allow the two TCP ports below, or forward them to "
         "this machine."},
        {"listenwindow", "ports", "Duel port: 7238    Watcher port: 7239"},
        {"listenwindow", "Label4", "Note: Your cards will appear in the bottom playing field"},
        {"listenwindow", "Label5", "Log Duel"},
        {"listenwindow", "Command1", "Listen"},
        {"listenwindow", "Command2", "Stop Listening"},
        {"listenwindow", "Label3", ""},
        {"listenwindow", "Label6",
         "If you have people trouble connecting to you. The Game may be giving you the wrong IP. "
         "Click Here to open up a web browser and see if you have another address to use."},
    };
    // An ASSERT stops the whole test at the first missing window or control, since the checks that
    // follow would dereference it.
    for (const Case &c : cases) {
        QWidget *dialog = d.child<QWidget>(c.window);
        ASSERT_NE(dialog, nullptr) << c.window;
        QWidget *control = d.in<QWidget>(dialog, c.control);
        ASSERT_NE(control, nullptr) << c.window << ' ' << c.control;
        EXPECT_EQ(text(control), QString::fromLatin1(c.caption)) << c.window << ' ' << c.control;
    }
    // Both show this machine's address, in a box it can be copied from.
    for (QWidget *dialog : {d.connectWindow(), d.listenWindow()}) {
        dialog->show();
        auto *address = d.in<QLineEdit>(dialog, "Text1");
        // The box must show the same address the session reports for this machine, and must be
        // read-only so it can be copied but not edited.
        EXPECT_EQ(address->text(), d.ctx.session.localAddress());
        EXPECT_TRUE(address->isReadOnly());
    }
    EXPECT_NE(d.in<QLineEdit>(d.connectWindow(), "oct1"), nullptr);
    // Opened, the client's note says where its cards will be on this screen.
    EXPECT_EQ(text(d.in<QWidget>(d.connectWindow(), "Label1")),
              QStringLiteral("Note: Your cards will appear in the bottom playing field"));

    // The listen window's "Log Duel" label ticks its box; the long note opens the address page.
    auto *check = d.in<QCheckBox>(d.listenWindow(), "Check1");
    // Each click on the label flips the check box, so two clicks take it from unticked to ticked
    // and back to unticked.
    QTest::mouseClick(d.in<QLabel>(d.listenWindow(), "Label5"), Qt::LeftButton);
    EXPECT_TRUE(check->isChecked());
    QTest::mouseClick(d.in<QLabel>(d.listenWindow(), "Label5"), Qt::LeftButton);
    EXPECT_FALSE(check->isChecked());
    QTest::mouseClick(d.in<QLabel>(d.listenWindow(), "Label6"), Qt::LeftButton);
    ASSERT_EQ(d.program.urls.opened.size(), 1);
    // The page opened is built by the web helper from "ip.php", not written out here.
    EXPECT_EQ(d.program.urls.opened[0].toString(), d.ctx.web.page(QStringLiteral("ip.php")));
}

TEST(ConnectionWindows, TakeTheirCaptionsFromTheLanguageFile)
{
    Duellist d;
    // Each section is named after a window's object name; the connect3 section has no command1
    // key, which gives an empty button caption.
    d.program.writeFile(QStringLiteral("languages/mine.txt"),
                        "[connect3]\r\ntitle=Verbinden\r\nlabel1=Hinweis oben\r\nlabel2=Gegner:\r\n"
                        "label4=Deine IP:\r\ncheck2=Nur zuschauen\r\n"
                        "[listenwindow]\r\ntitle=Warten\r\nlabel1=IP:\r\nlabel2=Anleitung\r\n"
                        "label4=Hinweis unten\r\nlabel5=Protokoll\r\nlabel6=Adresse pruefen\r\n"
                        "Command1=Warten\r\nCommand2=Aufhoeren\r\n");
    d.ctx.preferences.LanguageName = d.program.path(QStringLiteral("languages/mine.txt"));
    // Both windows are opened after the language is chosen, since their captions are read when
    // they open.
    d.menuItem("connect2");
    d.menuItem("Listenwindow2");
    struct Case {
        QWidget *window;
        const char *control;
        const char *caption;
    };
    const Case cases[] = {
        // A client's cards are at the bottom, as the listen window's note says for the host.
        {d.connectWindow(), "Label1", "Hinweis unten"},
        {d.connectWindow(), "Label2", "Gegner:"},
        {d.connectWindow(), "Label4", "Deine IP:"},
        {d.connectWindow(), "Check2", "Nur zuschauen"},
        // a key the section lacks gives an empty caption
        {d.connectWindow(), "Command1", ""},
        {d.listenWindow(), "Label1", "IP:"},
        {d.listenWindow(), "Label2", "Anleitung"},
        {d.listenWindow(), "Label4", "Hinweis unten"},
        {d.listenWindow(), "Label5", "Protokoll"},
        {d.listenWindow(), "Label6", "Adresse pruefen"},
        {d.listenWindow(), "Command1", "Warten"},
        {d.listenWindow(), "Command2", "Aufhoeren"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(d.in<QWidget>(c.window, c.control)), QString::fromLatin1(c.caption))
            << c.window->objectName().toStdString() << ' ' << c.control;
    // Unless the player keeps the table as it is.
    d.ctx.sides.setMineAtBottom(false);
    d.connectWindow()->hide();
    d.menuItem("connect2");
    EXPECT_EQ(text(d.in<QWidget>(d.connectWindow(), "Label1")), QStringLiteral("Hinweis oben"));
    EXPECT_EQ(d.connectWindow()->windowTitle(), QStringLiteral("Verbinden"));
    EXPECT_EQ(d.listenWindow()->windowTitle(), QStringLiteral("Warten"));
}

TEST(ConnectionWindows, OpenFromTheGameMenuOnlyWithAFreshDeck)
{
    struct Case {
        const char *item;
        bool played;
        bool deck;
        QString message; // empty: the window opens
    };
    // Each case sets whether a game was played alone and whether a deck is loaded; a non-empty
    // message is the one prompt expected instead of the window opening.
    const Case cases[] = {
        {"connect2", true, true, ConnectionText::PlayedConnect},
        {"Listenwindow2", true, true, ConnectionText::PlayedListen},
        // The Connect window serves watchers too, who need no deck.
        {"connect2", false, false, {}},
        {"Listenwindow2", false, false, ConnectionText::LoadDeckFirst},
        {"connect2", false, true, {}},
        {"Listenwindow2", false, true, {}},
    };
    for (const Case &c : cases) {
        Duellist d;
        d.ctx.duel.setPlayedAlone(c.played);
        d.ctx.duel.setDeckLoaded(c.deck);
        // Gameplay starts enabled, so each case can show whether opening a window closed the
        // table's menu (it did) or a refusal left it open (it did not).
        d.ctx.commands.setEnabled(QStringLiteral("gameplay"), true);
        d.menuItem(c.item);
        // c.item is a const char*, so it is wrapped in string_view to compare the text; comparing
        // the two pointers directly would compare addresses.
        QWidget *opened =
            c.item == std::string_view("connect2") ? d.connectWindow() : d.listenWindow();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(d.program.prompt.messages().isEmpty()) << c.item;
            EXPECT_TRUE(opened->isVisible()) << c.item;
            EXPECT_FALSE(d.gameplayOpen()) << c.item;
        } else {
            EXPECT_EQ(d.program.prompt.messages(), QStringList{c.message}) << c.item;
            EXPECT_FALSE(opened->isVisible()) << c.item;
            EXPECT_TRUE(d.gameplayOpen()) << c.item;
        }
    }
}

// Without a deck the Connect button asks for one, unless the player only watches.
TEST(ConnectionWindows, ConnectingWithoutADeckIsOnlyForWatching)
{
    Duellist d;
    d.ctx.duel.setDeckLoaded(false);
    d.menuItem("connect2");
    d.in<QLineEdit>(d.connectWindow(), "oct1")->setText(QStringLiteral("127.0.0.1:1"));
    d.in<QPushButton>(d.connectWindow(), "Command1")->click();
    EXPECT_EQ(d.program.prompt.messages(), QStringList{ConnectionText::LoadDeckFirst});
    EXPECT_EQ(d.ctx.session.mode(), ConnectionMode::Alone);

    d.in<QCheckBox>(d.connectWindow(), "Check2")->setChecked(true);
    d.in<QPushButton>(d.connectWindow(), "Command1")->click();
    // Still one prompt: ticking "just watching" lets Connect go ahead with no deck and adds no
    // second prompt.
    EXPECT_EQ(d.program.prompt.messages().size(), 1);
    EXPECT_TRUE(d.ctx.session.WatcherMode());
    EXPECT_EQ(d.connectStatus(), QStringLiteral("Connecting to 127.0.0.1:1"));
    // Stops the pending connect so it does not outlive the test.
    d.ctx.session.stop();
}

TEST(ConnectionWindows, OpeningOneClosesTheOtherAndKeepsTheTableClosed)
{
    Duellist d;
    // Port 0 lets the system choose free ports; the real ones are read back from the session.
    d.ctx.session.ports = SessionPorts{0, 0};
    d.menuItem("Listenwindow2");
    d.in<QPushButton>(d.listenWindow(), "Command1")->click();
    ASSERT_TRUE(d.ctx.session.isListening());

    // Opening the Connect window stops the listening that was started from the Listen window.
    d.menuItem("connect2");
    EXPECT_TRUE(d.connectWindow()->isVisible());
    EXPECT_FALSE(d.listenWindow()->isVisible());
    EXPECT_FALSE(d.ctx.session.isListening());
    EXPECT_FALSE(d.gameplayOpen());

    d.menuItem("Listenwindow2");
    EXPECT_FALSE(d.connectWindow()->isVisible());
    EXPECT_TRUE(d.listenWindow()->isVisible());
    EXPECT_FALSE(d.gameplayOpen());
}

TEST(ConnectionWindows, ListenStopAndCloseReportTheirStatus)
{
    Duellist d;
    d.ctx.session.ports = SessionPorts{0, 0};
    d.menuItem("Listenwindow2");
    QWidget *listen = d.listenWindow();
    auto *status = d.in<QLabel>(listen, "Label3");

    d.in<QPushButton>(listen, "Command1")->click();
    EXPECT_EQ(status->text(), ConnectionText::Listening);
    EXPECT_TRUE(d.ctx.session.isListening());
    EXPECT_EQ(d.ctx.session.mode(), ConnectionMode::Host);

    d.in<QPushButton>(listen, "Command2")->click();
    EXPECT_EQ(status->text(), ConnectionText::QuitListening);
    EXPECT_FALSE(d.ctx.session.isListening());
    EXPECT_EQ(d.ctx.session.mode(), ConnectionMode::Alone);

    d.in<QPushButton>(listen, "Command1")->click();
    ASSERT_TRUE(d.ctx.session.isListening());
    // Closing the window while listening stops it as well, with its own status text, which differs
    // from the Stop button's.
    listen->close();
    EXPECT_EQ(status->text(), ConnectionText::QuitListen);
    EXPECT_FALSE(d.ctx.session.isListening());
    EXPECT_EQ(d.ctx.session.mode(), ConnectionMode::Alone);

    // Closing the window gives the table's menu back.
    d.menuItem("Listenwindow2");
    ASSERT_FALSE(d.gameplayOpen());
    listen->close();
    EXPECT_TRUE(d.gameplayOpen());
}

TEST(ConnectionWindows, AHostAndAClientStartADuelThroughTheWindows)
{
    Duellist host(QStringLiteral("Ann"));
    Duellist client(QStringLiteral("Bob"));
    for (Duellist *d : {&host, &client})
        d->ctx.session.ports = SessionPorts{0, 0};

    host.menuItem("Listenwindow2");
    host.in<QPushButton>(host.listenWindow(), "Command1")->click();
    const QString address =
        QStringLiteral("127.0.0.1:%1").arg(host.ctx.session.opponentServerPort());

    client.menuItem("connect2");
    auto *oct1 = client.in<QLineEdit>(client.connectWindow(), "oct1");
    oct1->clear();
    // The address is typed key by key and sent with Return, which starts the connect just as the
    // Connect button does.
    QTest::keyClicks(oct1, address);
    QTest::keyClick(oct1, Qt::Key_Return);
    EXPECT_EQ(client.connectStatus(), QStringLiteral("Connecting to ") + address);

    // The duel counts as started only once both sides are connected and both windows have closed
    // themselves.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return host.ctx.session.opponentConnected() && client.ctx.session.opponentConnected() &&
               !host.listenWindow()->isVisible() && !client.connectWindow()->isVisible();
    }));
    EXPECT_TRUE(host.gameplayOpen());
    EXPECT_TRUE(client.gameplayOpen());
    // The address is saved only after a connection succeeds; the bad-address case below leaves it
    // empty.
    EXPECT_EQ(client.ctx.settings.ReadSetting(QStringLiteral("lastaddress")), address);
    // The client's browser goes to the who's-online page with its name.
    EXPECT_TRUE(client.program.browser.calls.join(u'\n').contains(u"whosonline.php"));

    // While the duel is up, neither the menu nor its shortcut starts another.
    host.window.menu(QStringLiteral("game"))->aboutToShow();
    EXPECT_FALSE(host.window.action(QStringLiteral("connect2"))->isEnabled());
    EXPECT_FALSE(host.window.action(QStringLiteral("Listenwindow2"))->isEnabled());
    // Triggering the actions directly, as their shortcuts would, opens neither window and shows no
    // prompt while the duel is up.
    client.menuItem("Listenwindow2");
    client.menuItem("connect2");
    EXPECT_FALSE(client.connectWindow()->isVisible());
    EXPECT_FALSE(client.listenWindow()->isVisible());
    EXPECT_TRUE(client.program.prompt.messages().isEmpty());
    EXPECT_TRUE(client.gameplayOpen());
}

TEST(ConnectionWindows, ConnectShowsWhyAnAttemptFails)
{
    Duellist d;
    d.ctx.session.ports = SessionPorts{0, 0};
    // Short ticks let the time-out below run out within qWaitFor's default wait.
    d.ctx.session.setConnectTickInterval(10);
    d.menuItem("connect2");
    auto *oct1 = d.in<QLineEdit>(d.connectWindow(), "oct1");

    // 99999 is above the highest TCP port, 65535, so the address is rejected before any attempt:
    // no connect is pending and nothing is saved.
    oct1->setText(QStringLiteral("127.0.0.1:99999"));
    d.in<QPushButton>(d.connectWindow(), "Command1")->click();
    EXPECT_EQ(d.connectStatus(), ConnectionText::BadAddress);
    EXPECT_FALSE(d.ctx.session.connectPending());
    EXPECT_TRUE(d.ctx.settings.ReadSetting(QStringLiteral("lastaddress")).isEmpty());

    // A port nobody listens on is refused at once.
    const QString refused = QStringLiteral("127.0.0.1:%1").arg(test::freePort());
    oct1->setText(refused);
    d.in<QPushButton>(d.connectWindow(), "Command1")->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return d.connectStatus() == ConnectionText::refused(refused); }, 5000));
    EXPECT_EQ(d.ctx.session.mode(), ConnectionMode::Alone);

    // An address where nobody answers: the time-out's text once the ticks run out.
    const test::SilentPort silent;
    // A port of 0 would mean no silent listener could be set up, and the time-out case would then
    // test nothing.
    ASSERT_NE(silent.port(), 0);
    oct1->setText(QStringLiteral("127.0.0.1:%1").arg(silent.port()));
    d.in<QPushButton>(d.connectWindow(), "Command1")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.connectStatus() == ConnectionText::TimedOut; }));
    EXPECT_EQ(d.ctx.session.mode(), ConnectionMode::Alone);
    // After a failure the Connect window stays open so the player can try another address.
    EXPECT_TRUE(d.connectWindow()->isVisible());
}
