#include "app/settings_rules.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavlora;

namespace {

// The program-wide values and a settings file that already holds a user, as start-up leaves them.
struct Saving {
    QTemporaryDir dir;
    Settings settings{dir.path() + QStringLiteral("/settings.ini")};
    LocalUser user{QStringLiteral("Old"), false};
    QString wallpaperPath = QStringLiteral("/old.gif");
    quint8 chatAlpha = 200;
    QString languageName = QStringLiteral("/old.txt");
    SessionPorts ports;
    bool connected = false;
    // What the window holds besides the name and the wallpaper.
    SettingsChoice choice;

    Saving()
    {
        settings.WriteSetting(QStringLiteral("username"), QStringLiteral("Old*"));
        choice.chatAlpha = 90;
        choice.language = QStringLiteral("/lang.txt");
    }

    SettingsSaveResult save(const QString &name,
                            const QString &wallpaper = QStringLiteral("/w.gif"))
    {
        choice.name = name;
        choice.wallpaper = wallpaper;
        return saveSettings(
            choice, {user, wallpaperPath, chatAlpha, languageName, ports, settings, connected});
    }
    QString stored(const char *key) const { return settings.ReadSetting(QString::fromLatin1(key)); }
};

} // namespace

TEST(SettingsRules, ChatAlphaStaysBetween40And254)
{
    const std::pair<int, int> cases[] = {{-5, 40},   {10, 40},   {39, 40},   {40, 40},
                                         {200, 200}, {254, 254}, {255, 254}, {1000, 254}};
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(clampChatAlpha(value), expected) << value;
}

// Each name through Save: what it gives, the name in use and the name stored, and whether the other
// settings were written.
TEST(SettingsRules, SaveChecksTheNameInOrder)
{
    struct Case {
        const char *typed;
        bool connected;
        bool verified;
        SettingsOutcome outcome;
        const char *inUse;
        const char *stored;
    };
    using enum SettingsOutcome;
    const Case cases[] = {
        {"Ann", false, false, Saved, "Ann", "Ann"},
        {"Ann Lee 2", false, false, Saved, "Ann Lee 2", "Ann Lee 2"},
        {"  Ann  ", false, false, Saved, "Ann", "Ann"},
        // A star is stored as typed and left out of the name in use.
        {"Ann*", false, false, Saved, "Ann", "Ann*"},
        {"**Ann", false, false, Saved, "Ann", "**Ann"},
        // Only letters, digits and the plain marks.
        {"Zo\u00eb", false, false, InvalidName, "Old", "Old*"},
        {"Ann_Lee", false, false, InvalidName, "Old", "Old*"},
        {"Ann:x~y", false, false, InvalidName, "Old", "Old*"},
        {"<b>Ann</b>", false, false, InvalidName, "Old", "Old*"},
        // The table's own speaker, or no name: the name in use is emptied, the stored one kept.
        {"GAME", false, false, NotRealName, "", "Old*"},
        {"gAmE", false, false, NotRealName, "", "Old*"},
        {"game*", false, false, NotRealName, "", "Old*"},
        {"", false, false, NotRealName, "", "Old*"},
        {"   ", false, false, NotRealName, "", "Old*"},
        // The old name stays while connected or verified; the rest is saved.
        {"Bob", true, false, Saved, "Old", "Old*"},
        {"Bob", false, true, Saved, "Old", "Old*"},
        {"Game", true, false, NotRealName, "Old", "Old*"},
        {"", false, true, NotRealName, "Old", "Old*"},
        {"Bob_", true, false, InvalidName, "Old", "Old*"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Saving s;
        s.connected = c.connected;
        s.user.UserVerified = c.verified;
        EXPECT_EQ(s.save(QString::fromUtf8(c.typed)).outcome, c.outcome);
        EXPECT_EQ(s.user.UserName, QString::fromUtf8(c.inUse));
        EXPECT_EQ(s.stored("username"), QString::fromUtf8(c.stored));

        const bool saved = c.outcome == Saved;
        const bool taken = c.outcome != InvalidName;
        EXPECT_EQ(s.wallpaperPath, taken ? u"/w.gif" : u"/old.gif");
        EXPECT_EQ(s.chatAlpha, taken ? 90 : 200);
        EXPECT_EQ(s.languageName, saved ? u"/lang.txt" : u"/old.txt");
        EXPECT_EQ(s.stored("wallpaper"), saved ? u"/w.gif" : u"");
        EXPECT_EQ(s.stored("chattrans"), saved ? u"90" : u"");
        EXPECT_EQ(s.stored("lang"), saved ? u"/lang.txt" : u"");
        EXPECT_EQ(s.stored("routermap"), saved ? u"1" : u"");
    }
}

// A port the player changed is stored and used by the next Listen or Connect; one left as it was
// is not written (it may come from the command line); equal ports change nothing at all.
TEST(SettingsRules, SavesAndAppliesTheChangedPortsUnlessTheyAreEqual)
{
    struct Case {
        const char *typed;
        SessionPorts before;
        std::optional<quint16> duel, watcher;
        SettingsOutcome outcome;
        SessionPorts after;
        const char *storedDuel, *storedWatcher;
    };
    using enum SettingsOutcome;
    const Case cases[] = {
        {"Ann", {7238, 7239}, 8000, 8001, Saved, {8000, 8001}, "8000", "8001"},
        {"Ann", {7238, 7239}, 8000, {}, Saved, {8000, 7239}, "8000", ""},
        {"Ann", {7238, 7239}, 7239, 7238, Saved, {7239, 7238}, "7239", "7238"},
        {"Ann", {7238, 7239}, {}, {}, Saved, {7238, 7239}, "", ""},
        // Ports the system chooses never clash.
        {"Ann", {0, 0}, {}, {}, Saved, {0, 0}, "", ""},
        {"Ann", {0, 0}, 9000, {}, Saved, {9000, 0}, "9000", ""},
        {"Ann", {7238, 7239}, 8000, 8000, PortsEqual, {7238, 7239}, "", ""},
        {"Ann", {7238, 7239}, {}, 7238, PortsEqual, {7238, 7239}, "", ""},
        {"Ann", {0, 0}, 9000, 9000, PortsEqual, {0, 0}, "", ""},
        // Checked first: an invalid name does not hide the clash.
        {"Ann_", {7238, 7239}, 8000, 8000, PortsEqual, {7238, 7239}, "", ""},
        {"game", {7238, 7239}, 8000, 8001, NotRealName, {7238, 7239}, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.typed << " " << c.duel.value_or(0) << "/" << c.watcher.value_or(0));
        Saving s;
        s.ports = c.before;
        s.choice.duelPort = c.duel;
        s.choice.watcherPort = c.watcher;
        EXPECT_EQ(s.save(QString::fromLatin1(c.typed)).outcome, c.outcome);
        EXPECT_EQ(s.ports.host, c.after.host);
        EXPECT_EQ(s.ports.watcher, c.after.watcher);
        EXPECT_EQ(s.stored("hostport"), QString::fromLatin1(c.storedDuel));
        EXPECT_EQ(s.stored("watcherport"), QString::fromLatin1(c.storedWatcher));
        if (c.outcome == PortsEqual) {
            EXPECT_EQ(s.user.UserName, u"Old");
            EXPECT_EQ(s.wallpaperPath, u"/old.gif");
            EXPECT_EQ(s.chatAlpha, 200);
            EXPECT_EQ(s.stored("wallpaper"), u"");
        }
    }
}

TEST(SettingsRules, AskingTheRouterIsStoredAndReadBack)
{
    for (const bool ask : {false, true}) {
        Saving s;
        s.choice.askRouter = ask;
        ASSERT_EQ(s.save(QStringLiteral("Ann")).outcome, SettingsOutcome::Saved);
        EXPECT_EQ(s.stored("routermap"), ask ? u"1" : u"0");
        EXPECT_EQ(routerMapSetting(s.settings), ask);
    }
    // Only a stored "0" turns it off.
    const std::pair<const char *, bool> stored[] = {{"1", true}, {"0", false}, {"no", true}};
    for (const auto &[value, on] : stored) {
        Saving s;
        EXPECT_TRUE(routerMapSetting(s.settings));
        s.settings.WriteSetting(RouterMapKey, QString::fromLatin1(value));
        EXPECT_EQ(routerMapSetting(s.settings), on) << value;
    }
}

// The wallpaper is stored whatever it names; only an existing file is shown at once.
TEST(SettingsRules, OnlyAnExistingWallpaperIsShown)
{
    Saving s;
    const QString missing = s.dir.path() + QStringLiteral("/none.gif");
    EXPECT_FALSE(s.save(QStringLiteral("Ann"), missing).wallpaperExists);
    EXPECT_EQ(s.stored("wallpaper"), missing);

    const QString present = s.dir.path() + QStringLiteral("/notes.txt");
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    EXPECT_TRUE(s.save(QStringLiteral("Ann"), present).wallpaperExists);
    EXPECT_EQ(s.wallpaperPath, present);
}
