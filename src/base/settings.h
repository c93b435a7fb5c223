#pragma once

#include <QString>

#include <functional>

namespace tavlora {

// settings.ini in the program folder, section "settings". Keys are found in any case and written
// in upper case; a missing file, section or key reads as empty text.
//
// A setting is written to a new file that replaces the old one whole, so a write that fails (a
// read-only folder, a full disk) leaves the stored settings as they were. The first failure of a
// run of failures is told through writeFailed, with the key; a write that succeeds ends the run.
class Settings {
public:
    explicit Settings(QString path)
        : m_path(std::move(path))
    {}
    const QString &path() const { return m_path; }
    QString ReadSetting(const QString &key) const;
    bool WriteSetting(const QString &key, const QString &value) const;

    std::function<void(const QString &key)> writeFailed;

private:
    QString m_path;
    mutable bool m_failing = false;
};

// What the user is told when a setting could not be saved.
QString settingNotSavedMessage(const QString &key, const QString &path);

} // namespace tavlora
