#pragma once

#include "base/local_user.h"
#include "base/settings.h"

#include <QString>

#include <optional>

namespace tavlora {

struct SessionPorts;

namespace SettingsText {
inline const QString InvalidName = QStringLiteral("Your Username isnt valid, A-Z, a-z, 0-9 please");
inline const QString NotRealName = QStringLiteral("Nice Try, get a REAL username");
inline const QString PortsEqual = QStringLiteral("The duel port and the watcher port must differ.");
} // namespace SettingsText

// The undocked chat window's opacity as the settings window offers it: never so faint that the
// window is lost, never fully opaque.
constexpr int MinChatAlpha = 40;
constexpr int MaxChatAlpha = 254;
int clampChatAlpha(int value);

// A name a player can go by: not blank, and not "game" in any case, the speaker of the table's own
// lines in the log.
bool isRealUserName(const QString &name);

// The settings key of SettingsChoice::allowWatchers, "1" or "0"; missing means allowed.
inline const QString AllowWatchersKey = QStringLiteral("allowwatchers");
bool watchersAllowedSetting(const Settings &settings);

// The settings key of SettingsChoice::askRouter, "1" or "0"; missing, or anything but "0", means
// the router is asked.
inline const QString RouterMapKey = QStringLiteral("routermap");
bool routerMapSetting(const Settings &settings);

// What the settings window holds when it is saved.
struct SettingsChoice {
    QString name; // as typed; every "*" in it is dropped from the name in use
    QString wallpaper;
    int chatAlpha = 200;
    QString language;
    // Whether anyone may watch this player's duels (the session follows the saved choice).
    bool allowWatchers = true;
    // The ports the player changed; one left empty stays as it is and is not written (it may have
    // come from the command line, or be 0, which lets the system choose).
    std::optional<quint16> duelPort;
    std::optional<quint16> watcherPort;
    // Whether listening asks the home router to forward the two ports.
    bool askRouter = true;
};

// The program-wide values saving changes, and the settings file it writes.
struct SettingsTarget {
    LocalUser &user;
    QString &wallpaperPath;
    quint8 &chatAlpha;
    QString &languageName;
    // Those of the next Listen or Connect; a server already running keeps its own.
    SessionPorts &ports;
    const Settings &settings;
    bool opponentConnected = false;
};

enum class SettingsOutcome {
    PortsEqual,  // the duel and watcher ports would be the same: nothing changed
    InvalidName, // nothing changed
    NotRealName, // wallpaper path and opacity taken, the name in use emptied (unless kept, see
                 // saveSettings), nothing written
    Saved,
};

struct SettingsSaveResult {
    SettingsOutcome outcome = SettingsOutcome::InvalidName;
    // The wallpaper names an existing file, to be shown now.
    bool wallpaperExists = false;
};

// Saving the settings window, checks in order. A name is kept while an opponent is connected (they
// know this player by it) and once verified; the other settings are saved all the same.
SettingsSaveResult saveSettings(const SettingsChoice &choice, const SettingsTarget &target);

} // namespace tavlora
