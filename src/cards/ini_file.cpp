/*
 * Reads INI text into sections whose keys and values are looked up without regard to case, and
 * writes single values back into an INI file. parse builds the section list and a name-to-position
 * index, keeping only first occurrences, and load feeds it a file's text. ReadIniValue then cuts
 * and trims the result. WriteIniValue does not go through parse. It edits the file's raw lines,
 * matching the first section and key the same way parse would read them, and keeps every other
 * line byte for byte.
 */
#include "ini_file.h"

#include "file_util.h"
#include "text_codec.h"

#include <QFile>
#include <QSaveFile>

namespace tavlora {

namespace {

QString stripQuotes(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        // Both ends must hold the same quote. "'abc'" becomes abc, while "\"abc'" and a lone quote
        // stay as they are.
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// A section header: "[" at the start of the trimmed line; the name runs to the first "]".
bool sectionHeader(const QString &trimmed, QString &name)
{
    if (!trimmed.startsWith(u'['))
        return false;
    qsizetype close = trimmed.indexOf(u']', 1);
    // A header with no closing bracket takes the rest of the line, so "[Main" names Main. Text
    // after the "]" is ignored.
    if (close < 0)
        close = trimmed.size();
    name = trimBlanks(trimmed.mid(1, close - 1));
    return true;
}

} // namespace

IniFile IniFile::parse(const QString &text)
{
    IniFile ini;
    // Always points at the last section appended. It is reset after each append because appending
    // may move the vector's elements.
    Section *current = nullptr;
    forEachTrimmedLine(text, [&](const QString &line) {
        if (line.isEmpty())
            return;
        QString name;
        if (sectionHeader(line, name)) {
            const QString lower = name.toLower();
            if (ini.m_index.contains(lower)) {
                // Keys under a repeated header are dropped along with it.
                current = nullptr; // a later duplicate section is never consulted
            } else {
                ini.m_index.insert(lower, int(ini.m_sections.size()));
                ini.m_sections.append(Section{name, {}});
                current = &ini.m_sections.back();
            }
            return;
        }
        // Lines before the first section, or under a repeated one, are skipped.
        if (!current)
            return;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            return;
        const QString key = trimBlanks(line.left(eq)).toLower();
        // A line like "=x" has an empty key and is skipped. A repeated key keeps its first value.
        if (key.isEmpty() || current->values.contains(key))
            return;
        current->values.insert(key, stripQuotes(trimBlanks(line.mid(eq + 1))));
    });
    return ini;
}

IniFile IniFile::load(const QString &path)
{
    return parse(ReadTextFile(path));
}

const IniFile::Section *IniFile::find(const QString &section) const
{
    const auto it = m_index.constFind(section.toLower());
    // The index stores positions, not pointers, so it stays valid as m_sections grows.
    return it == m_index.constEnd() ? nullptr : &m_sections[*it];
}

QString IniFile::value(const QString &section, const QString &key) const
{
    const Section *s = find(section);
    if (!s)
        return {};
    return s->values.value(key.toLower());
}

bool IniFile::hasSection(const QString &section) const
{
    return find(section) != nullptr;
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    names.reserve(m_sections.size());
    for (const Section &s : m_sections)
        names.append(s.name);
    return names;
}

QString iniValueResult(const QString &raw)
{
    // The cut comes before the trim, so blanks left at the cut are removed too. An 800-character
    // value keeps at most its first 749 characters.
    return trimBlanks(raw.left(IniFile::MaxValueLength));
}

QString ReadIniValue(const QString &section, const QString &key, const QString &file)
{
    if (!FileExists(file))
        return {};
    return iniValueResult(IniFile::load(file).value(section, key.toLower()));
}

namespace {

// Newlines inside a name or value would write extra lines into the file: a value could then plant
// keys of its own. They become blanks.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

struct RawLine {
    QByteArray bytes; // the line as stored, with its line end
    QString trimmed;  // its text, trimmed, for matching
};

QVector<RawLine> splitLines(const QByteArray &bytes)
{
    QVector<RawLine> lines;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        // Each raw line keeps its own line end. Only the last line may lack one.
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArray raw = bytes.mid(pos, end - pos);
        QByteArray content = raw;
        while (content.endsWith('\n') || content.endsWith('\r'))
            content.chop(1);
        lines.append({raw, trimBlanks(fromWin1252(content))});
        pos = end;
    }
    return lines;
}

} // namespace

bool WriteIniValue(const QString &section, const QString &key, const QString &value,
                   const QString &file)
{
    // A missing file leaves old empty, and the section and key are appended as new lines.
    QByteArray old;
    if (FileExists(file)) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        old = in.readAll();
    }
    const QString wantedSection = oneLine(section).trimmed();
    const QString wantedKey = oneLine(key).trimmed();
    // Key "Volume" with value "7" becomes the bytes "VOLUME=7\r\n".
    const QByteArray newLine =
        toWin1252(wantedKey.toUpper() + u'=' + oneLine(value)) + QByteArray("\r\n");

    QVector<RawLine> lines = splitLines(old);
    // A last line without its line end gets one, so a line can follow it.
    if (!lines.isEmpty() && !lines.back().bytes.endsWith('\n'))
        lines.back().bytes.append("\r\n");

    qsizetype sectionAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        // Only the first matching section is edited, the one parse would read.
        if (sectionHeader(lines[i].trimmed, name) &&
            name.compare(wantedSection, Qt::CaseInsensitive) == 0) {
            sectionAt = i;
            break;
        }
    }

    if (sectionAt < 0) {
        lines.append({toWin1252(u'[' + wantedSection + u']') + QByteArray("\r\n"), {}});
        lines.append({newLine, {}});
    } else {
        // Starts at the header so that an empty section gets the key right after it. Blank lines
        // never move this mark, so for [S], a=1, a blank line, then [T], the key goes in before
        // the blank line.
        qsizetype lastContent = sectionAt;
        qsizetype keyAt = -1;
        QString ignored;
        for (qsizetype i = sectionAt + 1; i < lines.size(); ++i) {
            if (sectionHeader(lines[i].trimmed, ignored))
                break;
            if (lines[i].trimmed.isEmpty())
                continue;
            lastContent = i;
            const qsizetype eq = lines[i].trimmed.indexOf(u'=');
            if (eq >= 0 &&
                trimBlanks(lines[i].trimmed.left(eq)).compare(wantedKey, Qt::CaseInsensitive) ==
                    0) {
                keyAt = i;
                break;
            }
        }
        if (keyAt >= 0)
            lines[keyAt].bytes = newLine;
        else
            lines.insert(lastContent + 1, {newLine, {}});
    }

    QByteArray out;
    out.reserve(old.size() + newLine.size() + 16);
    for (const RawLine &line : lines)
        out.append(line.bytes);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile save(file);
    if (!save.open(QIODevice::WriteOnly))
        return false;
    save.write(out);
    return save.commit();
}

} // namespace tavlora
