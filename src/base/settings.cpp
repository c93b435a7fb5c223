#include "settings.h"

#include "cards/ini_file.h"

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
    return WriteIniValue(Section, key, value, m_path);
}

} // namespace tavlora
