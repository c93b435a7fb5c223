#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tavlora {

// An INI document read with the rules of the Windows private-profile functions: section and key
// names match without regard to case, the first occurrence of a section or key wins, values are
// the text after the first "=" trimmed of blanks, and a value wholly enclosed in matching quotes
// loses them. Lines may end in CR LF or LF alone. Anything else (binary data, lines without "=",
// text before the first section) is passed over.
class IniFile {
public:
    static constexpr int MaxValueLength = 749;

    static IniFile parse(const QString &text);
    static IniFile load(const QString &path);

    // The raw value, empty when the section or key is missing.
    QString value(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const;
    // Section names in file order, first occurrences only.
    QStringList sectionNames() const;
    qsizetype sectionCount() const { return m_sections.size(); }

private:
    struct Section {
        QString name;
        QHash<QString, QString> values; // lower-cased key -> value
    };
    const Section *find(const QString &section) const;

    QVector<Section> m_sections;
    QHash<QString, int> m_index; // lower-cased section name -> position in m_sections
};

// The value rule of every INI lookup: cut to 749 characters, blanks trimmed.
QString iniValueResult(const QString &raw);

// Looks the key (lower-cased first) up in the section of the INI file; empty text when the file,
// section or key is missing.
QString ReadIniValue(const QString &section, const QString &key, const QString &file);

// Writes key=value into the section, the key name upper-cased, creating the file and the section
// when missing and keeping every other line of the file byte for byte. The file is replaced
// atomically. Returns false when the file could not be written.
bool WriteIniValue(const QString &section, const QString &key, const QString &value,
                   const QString &file);

} // namespace tavlora
