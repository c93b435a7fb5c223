#include "settings_rules.h"

#include "net/session.h"
#include "textio/file_util.h"

#include <algorithm>

namespace tavlora {

namespace {
QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

int clampChatAlpha(int value)
{
    return std::clamp(value, MinChatAlpha, MaxChatAlpha);
}

bool watchersAllowedSetting(const Settings &settings)
{
    return settings.ReadSetting(AllowWatchersKey) != u"0";
}

bool routerMapSetting(const Settings &settings)
{
    return settings.ReadSetting(RouterMapKey) != u"0";
}

bool isRealUserName(const QString &name)
{
    const QString trimmed = trimBlanks(name);
    return !trimmed.isEmpty() && trimmed.compare(QStringLiteral("game"), Qt::CaseInsensitive) != 0;
}

SettingsSaveResult saveSettings(const SettingsChoice &choice, const SettingsTarget &target)
{
    SettingsSaveResult result;
    const quint16 duelPort = choice.duelPort.value_or(target.ports.host);
    const quint16 watcherPort = choice.watcherPort.value_or(target.ports.watcher);
    // 0 lets the system choose, so two of them never clash.
    if (duelPort == watcherPort && duelPort != 0) {
        result.outcome = SettingsOutcome::PortsEqual;
        return result;
    }
    // Stars mark a name as verified when shown, so a stored name may carry them.
    const QString name = trimBlanks(QString(choice.name).remove(u'*'));
    if (!IsPlainText(name))
        return result;

    target.wallpaperPath = choice.wallpaper;
    target.chatAlpha = quint8(clampChatAlpha(choice.chatAlpha));
    // A name is kept while an opponent is connected (they know this player by it) and once
    // verified, whatever the box holds.
    const bool nameFixed = target.opponentConnected || target.user.UserVerified;
    if (!isRealUserName(name)) {
        if (!nameFixed)
            target.user.UserName.clear();
        result.outcome = SettingsOutcome::NotRealName;
        return result;
    }

    const Settings &s = target.settings;
    if (!nameFixed) {
        target.user.UserName = name;
        s.WriteSetting(QStringLiteral("username"), trimBlanks(choice.name));
    }
    result.wallpaperExists = FileExists(target.wallpaperPath);
    s.WriteSetting(QStringLiteral("wallpaper"), choice.wallpaper);
    s.WriteSetting(QStringLiteral("chattrans"), QString::number(target.chatAlpha));
    s.WriteSetting(QStringLiteral("lang"), choice.language);
    s.WriteSetting(AllowWatchersKey, flagText(choice.allowWatchers));
    s.WriteSetting(RouterMapKey, flagText(choice.askRouter));
    // Only what the player changed is written: a port given on the command line is not kept.
    if (choice.duelPort)
        s.WriteSetting(QStringLiteral("hostport"), QString::number(duelPort));
    if (choice.watcherPort)
        s.WriteSetting(QStringLiteral("watcherport"), QString::number(watcherPort));
    target.ports.host = duelPort;
    target.ports.watcher = watcherPort;
    target.languageName = choice.language;
    result.outcome = SettingsOutcome::Saved;
    return result;
}

} // namespace tavlora
