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
    bool connected = false;

    Saving() { settings.WriteSetting(QStringLiteral("username"), QStringLiteral("Old*")); }

    SettingsSaveResult save(const QString &name,
                            const QString &wallpaper = QStringLiteral("/w.gif"))
    {
        return saveSettings({name, wallpaper, 90, QStringLiteral("/lang.txt")},
                            {user, wallpaperPath, chatAlpha, languageName, settings, connected});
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
