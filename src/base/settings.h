#pragma once

#include <QString>

namespace tavlora {

// settings.ini in the program folder, section "settings". Keys are found in any case and written
// in upper case; a missing file, section or key reads as empty text.
class Settings {
public:
    explicit Settings(QString path)
        : m_path(std::move(path))
    {}
    const QString &path() const { return m_path; }
    QString ReadSetting(const QString &key) const;
    bool WriteSetting(const QString &key, const QString &value) const;

private:
    QString m_path;
};

} // namespace tavlora
