/*
 * Reads and writes single keys of section settings. Only the first write of a failing run is
 * reported through writeFailed.
 */
#include "settings.h"

#include "textio/ini_file.h"

#include <QDir>

namespace tavlora {

namespace {
const QString Section = QStringLiteral("settings");
}

QString Settings::ReadSetting(const QString &key) const
{
    return ReadIniValue(Section, key, m_path);
}

bool Settings::WriteSetting(const QString &key, const QString &value) const
{
    const bool written = WriteIniValue(Section, key, value, m_path);
    // m_failing is mutable, so this const method can track the run. It is tested before it is
    // updated, so the call that starts a run is the one reported.
    if (!written && !m_failing && writeFailed)
        writeFailed(key);
    // Any success ends the run, so the next failure is reported again.
    m_failing = !written;
    return written;
}

QString settingNotSavedMessage(const QString &key, const QString &path)
{
    return QStringLiteral("The setting %1 could not be saved: %2 cannot be written (the folder "
                          "may be read-only, or the disk full). The settings saved before are "
                          "unchanged.")
        .arg(key.toUpper(), QDir::toNativeSeparators(path));
}

} // namespace tavlora
