#include "app/settings_rules.h"
#include "app/settings_window.h"
#include "app/startup.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTcpSocket>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TestProgram;

namespace {

// A program with the values start-up reads, and its settings window.
struct SettingsFixture {
    TestProgram program;
    AppContext &ctx;
    SettingsWindow window;
    QSignalSpy wallpapers{&window, &SettingsWindow::wallpaperChanged};
    QSignalSpy alphas{&window, &SettingsWindow::chatAlphaChanged};

    SettingsFixture()
        : ctx(*program.ctx)
        , window(ctx)
    {
        ctx.preferences.WallpaperPath = program.path(QStringLiteral("playfields/feltmat1.gif"));
        ctx.preferences.ChatAlpha = 180;
        ctx.settings.WriteSetting(QStringLiteral("username"), QStringLiteral("Ann"));
    }

    template <typename W> W *control(const char *name) const
    {
        return window.findChild<W *>(QString::fromLatin1(name));
    }
    QLineEdit *box(const char *name) const { return control<QLineEdit>(name); }
    QSlider *slider() const { return control<QSlider>("HScroll1"); }
    QString caption(const char *name) const
    {
        if (auto *label = control<QLabel>(name))
            return label->text();
        if (auto *button = control<QAbstractButton>(name))
            return button->text();
        return QStringLiteral("<missing>");
    }
    void save() { control<QAbstractButton>("Command1")->click(); }
    QString stored(const char *key) const
    {
        return ctx.settings.ReadSetting(QString::fromLatin1(key));
    }
};

struct Caption {
    const char *control;
    const char *text;
};

const Caption BuiltIn[] = {
    {"Label1", "Username:"},
    {"Label2", "Wallpaper:"},
    {"Browse", "Browse"},
    {"Label3", "Chat Transparency:"},
    {"Label4", "180"},
    {"Label5", "Windows 2000/XP Only"},
    {"Label6", "Language:"},
    {"Command2", "Browse"},
    {"Command1", "Save Settings and Exit"},
};

} // namespace

TEST(SettingsWindow, OpensWithEveryControlFilledFromTheProgram)
{
    SettingsFixture f;
    f.ctx.preferences.LanguageName = f.program.path(QStringLiteral("languages/none.txt"));
    f.window.open();
    EXPECT_EQ(f.window.objectName(), u"settings");
    EXPECT_EQ(f.window.windowTitle(), u"Settings");
    EXPECT_TRUE(f.window.isVisible());
    for (const Caption &c : BuiltIn)
        EXPECT_EQ(f.caption(c.control), QString::fromLatin1(c.text)) << c.control;
    EXPECT_EQ(f.box("Text1")->text(), u"Ann");
    EXPECT_TRUE(f.box("Text1")->isEnabled());
    EXPECT_EQ(f.box("Text2")->text(), f.ctx.preferences.WallpaperPath);
    EXPECT_EQ(f.box("Text3")->text(), f.ctx.preferences.LanguageName);
    EXPECT_EQ(f.slider()->value(), 180);
    EXPECT_NEAR(f.window.windowOpacity(), 180 / 255.0, 0.01);
    // A box holds no more than the settings file reads back.
    for (const char *name : {"Text1", "Text2", "Text3"}) {
        f.box(name)->setText(QString(800, u'a'));
        EXPECT_EQ(f.box(name)->text().size(), 749) << name;
    }

    // A verified name can no longer be edited.
    f.window.hide();
    f.ctx.user.UserName = QStringLiteral("**Ann");
    f.ctx.user.UserVerified = true;
    f.window.open();
    EXPECT_EQ(f.box("Text1")->text(), u"**Ann");
    EXPECT_FALSE(f.box("Text1")->isEnabled());
    EXPECT_TRUE(f.box("Text1")->isReadOnly());
}

// Each key of the section "settings" captions its control; a key left out blanks its caption, a
// file that is not text changes captions but breaks nothing, and without a file the built-in
// captions come back.
TEST(SettingsWindow, TakesItsCaptionsFromTheLanguageFile)
{
    SettingsFixture f;
    f.program.writeFile(QStringLiteral("languages/full.txt"),
                        "[settings]\r\nLabel1=Nom:\r\nLabel2=Fond:\r\nLabel6=Langue:\r\n"
                        "Label3=Transparence:\r\nLabel5=<b>Partout</b>\r\nbrowse=Choisir\r\n"
                        "command1=Enregistrer\r\ncommand2=Parcourir\r\ntitle=Reglages\r\n");
    f.ctx.preferences.LanguageName = f.program.path(QStringLiteral("languages/full.txt"));
    f.window.open();
    const Caption translated[] = {
        {"Label1", "Nom:"},          {"Label2", "Fond:"},          {"Label6", "Langue:"},
        {"Label3", "Transparence:"}, {"Label5", "<b>Partout</b>"}, {"Browse", "Choisir"},
        {"Command1", "Enregistrer"}, {"Command2", "Parcourir"},
    };
    for (const Caption &c : translated)
        EXPECT_EQ(f.caption(c.control), QString::fromLatin1(c.text)) << c.control;
    EXPECT_EQ(f.window.windowTitle(), u"Reglages");
    // Markup in a caption shows as typed.
    EXPECT_EQ(f.control<QLabel>("Label5")->textFormat(), Qt::PlainText);

    f.window.hide();
    f.program.writeFile(QStringLiteral("languages/partial.txt"), "[settings]\r\nlabel1=Nom:\r\n");
    f.ctx.preferences.LanguageName = f.program.path(QStringLiteral("languages/partial.txt"));
    f.window.open();
    EXPECT_EQ(f.caption("Label1"), u"Nom:");
    EXPECT_EQ(f.caption("Command1"), u"");
    EXPECT_EQ(f.window.windowTitle(), u"");

    f.window.hide();
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 37);
    f.program.writeFile(QStringLiteral("languages/binary.txt"), binary);
    f.ctx.preferences.LanguageName = f.program.path(QStringLiteral("languages/binary.txt"));
    f.window.open();
    EXPECT_TRUE(f.window.isVisible());

    f.window.hide();
    f.ctx.preferences.LanguageName = f.program.path(QStringLiteral("languages/gone.txt"));
    f.window.open();
    for (const Caption &c : BuiltIn)
        EXPECT_EQ(f.caption(c.control), QString::fromLatin1(c.text)) << c.control;
    EXPECT_EQ(f.window.windowTitle(), u"Settings");
}

TEST(SettingsWindow, SliderSnapsInsideItsRangeAndPreviewsOnTheWindow)
{
    SettingsFixture f;
    f.window.open();
    const std::pair<int, int> moves[] = {{10, 40}, {255, 254}, {0, 40}, {41, 41}, {120, 120}};
    for (const auto &[moved, shown] : moves) {
        f.slider()->setValue(moved);
        EXPECT_EQ(f.slider()->value(), shown) << moved;
        EXPECT_EQ(f.caption("Label4"), QString::number(shown)) << moved;
        EXPECT_NEAR(f.window.windowOpacity(), shown / 255.0, 0.01) << moved;
    }
    // Only a preview until saved.
    EXPECT_EQ(f.ctx.preferences.ChatAlpha, 180);
    EXPECT_TRUE(f.alphas.isEmpty());
}

// Both Browse buttons preset the dialog to the program's own file when it is there and keep the
// preset after a cancel; a click into the wallpaper box browses as well.
TEST(SettingsWindow, BrowseButtonsUseTheirPresets)
{
    SettingsFixture f;
    f.program.writeFile(QStringLiteral("playfields/default.gif"), "GIF89a");
    const QString preset = f.program.path(QStringLiteral("playfields/default.gif"));
    f.window.open();

    f.program.prompt.fileAnswers = {QString(), QStringLiteral("/pics/mine.png")};
    f.control<QAbstractButton>("Browse")->click();
    EXPECT_EQ(f.box("Text2")->text(), preset);
    QTest::mouseClick(f.box("Text2"), Qt::LeftButton);
    EXPECT_EQ(f.box("Text2")->text(), u"/pics/mine.png");

    // No english.txt: the dialog starts empty and a cancel leaves the box empty.
    f.box("Text3")->setText(QStringLiteral("/old.txt"));
    f.control<QAbstractButton>("Command2")->click();
    EXPECT_EQ(f.box("Text3")->text(), u"");
    f.program.prompt.fileAnswers = {QStringLiteral("/lang/de.txt")};
    f.control<QAbstractButton>("Command2")->click();
    EXPECT_EQ(f.box("Text3")->text(), u"/lang/de.txt");

    const auto &shown = f.program.prompt.shown;
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].kind, u"open");
    EXPECT_EQ(shown[0].text, preset);
    EXPECT_EQ(shown[1].text, preset);
    EXPECT_EQ(shown[2].text, u"");
}

// Save Settings and Exit, end to end: a bad name changes nothing, a name that is not real takes
// the opacity but writes nothing, a good one saves, applies and hides.
TEST(SettingsWindow, SaveChecksThenAppliesWritesAndHides)
{
    SettingsFixture f;
    f.program.writeFile(QStringLiteral("playfields/grass.gif"), "GIF89a");
    const QString grass = f.program.path(QStringLiteral("playfields/grass.gif"));
    f.window.open();
    f.box("Text2")->setText(grass);
    f.box("Text3")->setText(QStringLiteral("/lang/de.txt"));
    f.slider()->setValue(90);

    f.box("Text1")->setText(QStringLiteral("Ann_Lee"));
    f.save();
    EXPECT_EQ(f.program.prompt.messages(), QStringList{SettingsText::InvalidName});
    EXPECT_TRUE(f.window.isVisible());
    EXPECT_TRUE(f.alphas.isEmpty());
    EXPECT_EQ(f.ctx.preferences.ChatAlpha, 180);

    f.box("Text1")->setText(QStringLiteral("GaMe"));
    f.save();
    EXPECT_EQ(f.program.prompt.messages().value(1), SettingsText::NotRealName);
    EXPECT_TRUE(f.window.isVisible());
    EXPECT_EQ(f.ctx.user.UserName, u"");
    ASSERT_EQ(f.alphas.size(), 1);
    EXPECT_EQ(f.alphas[0][0].value<quint8>(), 90);
    EXPECT_TRUE(f.wallpapers.isEmpty());
    EXPECT_EQ(f.stored("chattrans"), u"");

    f.box("Text1")->setText(QStringLiteral("Ann Lee*"));
    f.save();
    EXPECT_EQ(f.program.prompt.messages().size(), 2);
    EXPECT_FALSE(f.window.isVisible());
    EXPECT_EQ(f.ctx.user.UserName, u"Ann Lee");
    EXPECT_EQ(f.ctx.preferences.WallpaperPath, grass);
    EXPECT_EQ(f.ctx.preferences.LanguageName, u"/lang/de.txt");
    EXPECT_EQ(f.stored("username"), u"Ann Lee*");
    EXPECT_EQ(f.stored("wallpaper"), grass);
    EXPECT_EQ(f.stored("chattrans"), u"90");
    EXPECT_EQ(f.stored("lang"), u"/lang/de.txt");
    EXPECT_EQ(f.alphas.size(), 2);
    ASSERT_EQ(f.wallpapers.size(), 1);
    EXPECT_EQ(f.wallpapers[0][0].toString(), grass);
}

TEST(SettingsWindow, KeepsTheNameWhileConnected)
{
    SettingsFixture f;
    const auto opponent = tavlora::test::connectOpponent(f.ctx);
    ASSERT_TRUE(opponent);
    f.window.open();
    f.box("Text1")->setText(QStringLiteral("Bob"));
    f.box("Text2")->setText(QStringLiteral("/none.gif"));
    f.save();
    EXPECT_FALSE(f.window.isVisible());
    EXPECT_EQ(f.ctx.user.UserName, u"Ann");
    EXPECT_EQ(f.stored("username"), u"Ann");
    EXPECT_EQ(f.stored("wallpaper"), u"/none.gif");
    // A wallpaper that is not there is stored but not shown.
    EXPECT_TRUE(f.wallpapers.isEmpty());
}

TEST(SettingsWindow, WhetherAnyoneMayWatchIsSavedAndFollowedAtOnce)
{
    SettingsFixture f;
    Session &session = f.ctx.session;
    const auto opponent = tavlora::test::connectOpponent(f.ctx);
    ASSERT_TRUE(opponent);
    QTcpSocket watcher;
    watcher.connectToHost(QHostAddress::LocalHost, session.watcherServerPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.watcherConnected(); }, 5000));
    const quint16 port = session.watcherServerPort();

    f.window.open();
    auto *allow = f.control<QCheckBox>("allowwatchers");
    ASSERT_NE(allow, nullptr);
    EXPECT_TRUE(allow->isChecked());
    allow->setChecked(false);
    f.save();
    EXPECT_EQ(f.stored("allowwatchers"), u"0");
    // The watcher is sent away as if it had left, and no other can come.
    EXPECT_FALSE(session.watcherConnected());
    EXPECT_TRUE(
        f.ctx.log.document()->toPlainText().contains(QStringLiteral("<Game>  Disconnected!")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return watcher.state() == QAbstractSocket::UnconnectedState; }, 5000));
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return refused.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_FALSE(session.watcherConnected());
    EXPECT_TRUE(opponent->state() == QAbstractSocket::ConnectedState);

    // The choice holds at the next start, and the window shows it.
    session.setWatchersAllowed(true);
    readStartupSettings(f.ctx, false);
    EXPECT_FALSE(session.watchersAllowed());
    session.listenForWatcher(); // as a duel's start does
    EXPECT_EQ(session.watcherServerPort(), 0);
    f.window.open();
    EXPECT_FALSE(allow->isChecked());

    // Allowed again in a duel: the watcher port opens.
    allow->setChecked(true);
    f.save();
    EXPECT_EQ(f.stored("allowwatchers"), u"1");
    QTcpSocket welcome;
    welcome.connectToHost(QHostAddress::LocalHost, session.watcherServerPort());
    EXPECT_TRUE(QTest::qWaitFor([&] { return session.watcherConnected(); }, 5000));
}

// The ports and the router choice: shown as the program holds them, equal ports refused, changed
// ones saved and used from the next Listen or Connect, never by the server already running.
TEST(SettingsWindow, SavesThePortsAndTheRouterChoice)
{
    SettingsFixture f;
    Session &session = f.ctx.session;
    session.ports = SessionPorts{7300, 7301};
    f.ctx.settings.WriteSetting(RouterMapKey, QStringLiteral("0"));
    f.window.open();
    auto *duel = f.control<QSpinBox>("duelport");
    auto *watcher = f.control<QSpinBox>("watcherport");
    auto *router = f.control<QCheckBox>("routermap");
    auto *note = f.control<QLabel>("portnote");
    ASSERT_TRUE(duel && watcher && router && note);
    EXPECT_EQ(duel->value(), 7300);
    EXPECT_EQ(watcher->value(), 7301);
    EXPECT_FALSE(router->isChecked());
    EXPECT_FALSE(note->isVisible());

    duel->setValue(7400);
    watcher->setValue(7400);
    router->setChecked(true);
    f.save();
    EXPECT_EQ(f.program.prompt.messages(), QStringList{SettingsText::PortsEqual});
    EXPECT_TRUE(f.window.isVisible());
    EXPECT_EQ(session.ports.host, 7300);
    EXPECT_EQ(f.stored("hostport"), u"");
    EXPECT_EQ(f.stored("routermap"), u"0");

    watcher->setValue(7401);
    f.save();
    EXPECT_FALSE(f.window.isVisible());
    EXPECT_EQ(session.ports.host, 7400);
    EXPECT_EQ(session.ports.watcher, 7401);
    EXPECT_EQ(f.stored("hostport"), u"7400");
    EXPECT_EQ(f.stored("watcherport"), u"7401");
    EXPECT_EQ(f.stored("routermap"), u"1");

    // While listening the note shows; the running server keeps its port.
    session.ports = SessionPorts{0, 0};
    ASSERT_TRUE(session.listen());
    const quint16 listening = session.opponentServerPort();
    f.window.open();
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(note->text().isEmpty());
    // Ports the system chooses cannot be shown; left untouched, they stay as they are.
    f.save();
    EXPECT_FALSE(f.window.isVisible());
    EXPECT_EQ(session.ports.host, 0);
    EXPECT_EQ(session.ports.watcher, 0);
    EXPECT_EQ(f.stored("hostport"), u"7400");
    f.window.open();
    duel->setValue(7500);
    f.save();
    EXPECT_EQ(session.ports.host, 7500);
    EXPECT_EQ(f.stored("hostport"), u"7500");
    EXPECT_TRUE(session.isListening());
    EXPECT_EQ(session.opponentServerPort(), listening);

    session.stop();
    f.window.open();
    EXPECT_FALSE(note->isVisible());
}
