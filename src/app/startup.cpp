/*
 * Start-up steps that the caller runs one by one: reading settings into the context's preferences,
 * user and session, writing the welcome log lines, the daily update check, the first-run notices
 * and the duel log name. Settings that are missing or unusable get their defaults written back, so
 * the next start reads them as set. readStartupSettings returns "firsttime" as it was read so that
 * firstRunNotices can use it at the end of start-up. A quick start skips every step that would
 * wait for the user.
 */
#include "startup.h"

#include "app/app_context.h"
#include "app/settings_rules.h"
#include "base/version.h"
#include "textio/file_util.h"

namespace tavlora {

quint8 chatAlphaFrom(const QString &chattrans)
{
    // Examples: "150" gives 150, "300" is capped to 255, and "1", "0", "" or "abc" all give 200.
    int alpha = 200;
    if (IsWholeNumber(chattrans) && toWholeNumber(chattrans) > 1)
        alpha = std::min<int>(toWholeNumber(chattrans), 255);
    if (alpha == 0)
        alpha = 200;
    return quint8(alpha);
}

QString defaultMacro(int slot)
{
    switch (slot) {
    case 1:
        return QStringLiteral("Heads or Tails?");
    case 2:
        return QStringLiteral("Heads!");
    case 3:
        return QStringLiteral("Tails!");
    case 4:
        return QStringLiteral("Ladder or Non-Ladder?");
    case 5:
        return QStringLiteral("Ladder!");
    case 6:
        return QStringLiteral("Non-Ladder!");
    default:
        return QStringLiteral("Change Me!");
    }
}

QString readStartupSettings(AppContext &ctx, bool quickStart)
{
    const Settings &s = ctx.settings;
    const QString chattrans = s.ReadSetting(QStringLiteral("chattrans"));
    Preferences &preferences = ctx.preferences;
    preferences.LanguageName = s.ReadSetting(QStringLiteral("lang"));
    preferences.ChatAlpha = chatAlphaFrom(chattrans);
    ctx.session.setWatchersAllowed(watchersAllowedSetting(s));

    // Nine entries, so slot n is stored at index n - 1.
    preferences.Macros = QStringList(9);
    for (int slot = 1; slot <= 9; ++slot) {
        const QString key = QStringLiteral("slot%1").arg(slot);
        QString text = s.ReadSetting(key);
        // An empty slot gets its default text, which is also written back so the setting is no
        // longer empty.
        if (text.isEmpty()) {
            text = defaultMacro(slot);
            s.WriteSetting(key, text);
        }
        preferences.Macros[slot - 1] = text;
    }

    const QString firsttime = s.ReadSetting(QStringLiteral("firsttime"));
    ctx.user.UserName = s.ReadSetting(QStringLiteral("username"));
    // With no stored name the player becomes "Newbie", and that name is saved. The notice is
    // skipped on a quick start, because it would wait for the user.
    if (ctx.user.UserName.isEmpty()) {
        if (!quickStart)
            ctx.notifier.ShowMessage(StartupText::SetUsername);
        ctx.user.UserName = QStringLiteral("Newbie");
        s.WriteSetting(QStringLiteral("username"), ctx.user.UserName);
    }
    // Asterisks are removed from the name in memory only; the stored setting keeps them. The
    // verify window says a verified name is shown with ** in front.
    ctx.user.UserName.remove(u'*');

    const QString wallpaper = s.ReadSetting(QStringLiteral("wallpaper"));
    // A wallpaper that is unset or whose file has gone falls back to the bundled felt mat, and the
    // fallback path is written back.
    if (!wallpaper.isEmpty() && FileExists(wallpaper)) {
        preferences.WallpaperPath = wallpaper;
    } else {
        preferences.WallpaperPath = ctx.programDir + QStringLiteral("/playfields/feltmat1.gif");
        s.WriteSetting(QStringLiteral("wallpaper"), preferences.WallpaperPath);
    }
    return firsttime;
}

void writeWelcomeLines(AppContext &ctx)
{
    const QString game = QStringLiteral("Game");
    // Wraps an address in the log's link tag, so clicking it in the log opens the site.
    auto link = [](const QString &address) { return QStringLiteral("[link=%1]").arg(address); };
    ctx.log.AddToLog(QStringLiteral("Tavlora ") + appVersion() +
                         QStringLiteral(" by Zanthor Loaded!"),
                     game, false);
    ctx.log.AddToLog(QStringLiteral("Visit ") + link(ctx.web.newsSite) +
                         QStringLiteral(" for updates and news. Clicking the links will bring up "
                                        "the sites."),
                     game, true);
    // QList::value gives an empty string for any index past the end, so a list with fewer than
    // three sites still builds the line.
    const QStringList &sites = ctx.web.strategySites;
    ctx.log.AddToLog(QStringLiteral("For Kestrith Strategies, Decks, & News Check out ") +
                         link(sites.value(0)) + QStringLiteral(", ") + link(sites.value(1)) +
                         QStringLiteral(" and ") + link(sites.value(2)),
                     game, false);
    ctx.log.AddToLog(QStringLiteral("Double Click to Undock/Dock this chat. Clicking the card "
                                    "names will bring up info on the left"),
                     game, true);
}

AfterStart dailyUpdateCheck(AppContext &ctx, bool quickStart)
{
    // A quick start leaves the day's check to the next ordinary start.
    if (quickStart)
        return AfterStart::Nothing;
    const QString updateday = ctx.settings.ReadSetting(QStringLiteral("updateday"));
    // Only the day of the month is stored, so a start on the same day of a later month counts as
    // already checked.
    const int today = ctx.services.clock->now().date().day();
    const QString todayText = QString::number(today);
    if (IsWholeNumber(updateday)) {
        // "33" is the value UpdateWindow writes when its "Dont Auto-Check" box is ticked. No day
        // equals it, so without this test the window would open on every start. Example: stored
        // "12" and today 15 writes "15" and opens the update window; stored "15" goes straight to
        // the deck editor.
        if (toWholeNumber(updateday) != today && updateday != u"33") {
            ctx.settings.WriteSetting(QStringLiteral("updateday"), todayText);
            return AfterStart::UpdateWindow;
        }
        return AfterStart::DeckEditor;
    }
    // An unset or non-numeric value, as on the very first start, is set to today and does not show
    // the update window that day.
    ctx.settings.WriteSetting(QStringLiteral("updateday"), todayText);
    return AfterStart::DeckEditor;
}

void firstRunNotices(AppContext &ctx, const QString &firsttime, bool quickStart)
{
    // A quick start keeps them for the next ordinary start.
    if (!firsttime.isEmpty() || quickStart)
        return;
    // Both messages come before the help page opens. Writing "no" afterwards makes this run only
    // once.
    ctx.notifier.ShowMessage(StartupText::FirstTime);
    ctx.notifier.ShowMessage(StartupText::PleaseRead);
    openWebAddress(ctx.services.urls, ctx.web.page(QStringLiteral("firsttime.html")));
    ctx.settings.WriteSetting(QStringLiteral("firsttime"), QStringLiteral("no"));
}

QString startupDuelLogName(AppContext &ctx)
{
    // The clock is read once, so the date and the time come from the same instant, even at
    // midnight.
    const QDateTime now = ctx.services.clock->now();
    return DuelLogFile::nameFor(now.date().month(), now.date().day(), now.date().year(),
                                now.time().hour(), now.time().minute());
}

} // namespace tavlora
