#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

namespace tavlora {

// An INI document read with the rules of the Windows private-profile functions: section and key
// names match without regard to case, the first occurrence of a section or key wins, values are
// the text after the first "=" trimmed of blanks, and a value wholly enclosed in matching quotes
// loses them. Lines may end in CR LF or LF alone. Anything else (binary data, lines without "=",
// text before the first section) is passed over.
//
// The document keeps the file's bytes and decodes only what is asked for: the first lookup finds
// the section headers, and a section's key lines are read the first time one of its keys is asked
// for. Names are matched by their case-folded text (QString::toCaseFolded), the one rule of
// comparing without regard to case in the lookups and the card search.
class IniFile {
public:
    static constexpr int MaxValueLength = 749;

    // Windows-1252 bytes, or UTF-8 after a byte-order mark.
    static IniFile fromBytes(const QByteArray &bytes);
    static IniFile parse(const QString &text);
    // A missing or unreadable file gives an empty document.
    static IniFile load(const QString &path);

    // The section's handle, -1 when it is missing.
    int sectionIndex(QStringView section) const;
    // The value with the lookup rule (cut to 749 characters, trimmed); empty when missing.
    QString value(int section, const QString &key) const;
    // The same for a key the program spells out: lower-case ASCII, its own folded text.
    QString value(int section, QLatin1StringView key) const;
    QString value(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const { return sectionIndex(section) >= 0; }

    // Section names in file order, first occurrences only.
    QStringList sectionNames() const;
    qsizetype sectionCount() const
    {
        ensureSections();
        return m_sections.size();
    }

    // The document's bytes with line (a "key=value" line, without its line end) written into
    // section, in the document's encoding: in place of the section's first line of key, else after
    // its last line that is not blank, else under a new header at the end. Sections and keys are
    // found as lookups find them; every other byte stays as it is.
    QByteArray withEntry(QStringView section, QStringView key, QStringView line) const;

private:
    struct Entry {
        qsizetype keyBegin;
        qsizetype keyEnd;
        qsizetype valueBegin;
        qsizetype valueEnd;
    };
    struct Section {
        qsizetype nameBegin = 0; // the name's bytes, trimmed
        qsizetype nameEnd = 0;
        qsizetype bodyBegin = 0; // the lines after the header, up to the next header
        qsizetype bodyEnd = 0;
        // filled on first use
        int firstEntry = -1;
        int entryCount = 0;
    };

    struct Header {
        qsizetype lineStart; // where the header's line starts
        qsizetype nameBegin; // the name, trimmed
        qsizetype nameEnd;
        qsizetype bodyBegin; // the line after
    };

    QString decode(qsizetype begin, qsizetype end) const;
    QString decodeBytes(QByteArrayView bytes) const;
    // The next section header from pos (moved past its line); false when there is none.
    bool nextHeader(qsizetype &pos, Header &header) const;
    // Finds the sections and makes the lookup table, on the first lookup.
    void ensureSections() const;
    QString sectionName(const Section &section) const;
    void readEntries(Section &section) const;
    // The next key line from pos (moved past it) up to end; false when there is none.
    bool nextKeyLine(qsizetype &pos, qsizetype end, Entry &entry) const;
    template <typename Key> bool keyMatches(const Entry &entry, Key foldedKey) const;
    template <typename Key> QString lookUp(int section, Key foldedKey) const;

    QByteArray m_bytes;
    bool m_utf8 = false;
    qsizetype m_textStart = 0; // past a byte-order mark
    mutable bool m_sectionsFound = false;
    mutable QVector<Section> m_sections;
    mutable QVector<Entry> m_entries;
    mutable QHash<QString, int> m_byName; // by case-folded name
};

// The value rule of every INI lookup: cut to 749 characters, blanks trimmed.
QString iniValueResult(const QString &raw);

// Looks the key up in the section of the INI file; empty text when the file, section or key is
// missing.
QString ReadIniValue(const QString &section, const QString &key, const QString &file);

// Writes key=value into the section, the key name upper-cased, creating the file and the section
// when missing and keeping every other line of the file byte for byte. The file is replaced
// atomically. Returns false when the file could not be written.
bool WriteIniValue(const QString &section, const QString &key, const QString &value,
                   const QString &file);

} // namespace tavlora
