#include "ini_file.h"

#include "file_util.h"
#include "text_codec.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace tavlora {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

struct Span {
    qsizetype begin;
    qsizetype end;
};

// The bytes from begin to end without the blanks at either end.
Span trimmed(const char *data, qsizetype begin, qsizetype end)
{
    while (begin < end && isBlank(data[begin]))
        ++begin;
    while (end > begin && isBlank(data[end - 1]))
        --end;
    return {begin, end};
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct LineBounds {
    qsizetype contentEnd; // before the line's CR LF or LF
    qsizetype next;       // where the next line starts
};

LineBounds lineAt(const char *data, qsizetype pos, qsizetype size)
{
    const void *nl = std::memchr(data + pos, '\n', size_t(size - pos));
    const qsizetype next = nl ? static_cast<const char *>(nl) - data + 1 : size;
    qsizetype end = nl ? next - 1 : size;
    if (end > pos && data[end - 1] == '\r')
        --end;
    return {end, next};
}

} // namespace

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    ini.m_bytes = bytes;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        ini.m_utf8 = true;
        ini.m_textStart = 3;
    }
    return ini;
}

bool IniFile::nextHeader(qsizetype &pos, Header &header) const
{
    // Headers are found by their "[": one counts when only blanks stand between it and the start
    // of its line.
    const char *data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    while (pos < size) {
        const void *bracket = std::memchr(data + pos, '[', size_t(size - pos));
        if (!bracket)
            break;
        const qsizetype at = static_cast<const char *>(bracket) - data;
        pos = at + 1;
        qsizetype lineStart = at;
        while (lineStart > m_textStart && isBlank(data[lineStart - 1]))
            --lineStart;
        if (lineStart > m_textStart && data[lineStart - 1] != '\n')
            continue; // a "[" inside a line
        const LineBounds line = lineAt(data, at, size);
        pos = line.next;
        const Span content = trimmed(data, at, line.contentEnd);
        const void *close = std::memchr(data + at + 1, ']', size_t(content.end - at - 1));
        const qsizetype nameEnd = close ? static_cast<const char *>(close) - data : content.end;
        const Span name = trimmed(data, at + 1, nameEnd);
        header = {lineStart, name.begin, name.end, line.next};
        return true;
    }
    pos = size;
    return false;
}

void IniFile::ensureSections() const
{
    if (m_sectionsFound)
        return;
    m_sectionsFound = true;
    const qsizetype size = m_bytes.size();
    // Each header ends the lines of the one before. A later section of a name already seen is
    // never consulted: it and its lines are dropped.
    int open = -1; // the section whose lines run until the next header
    qsizetype pos = m_textStart;
    Header header{};
    while (nextHeader(pos, header)) {
        if (open >= 0)
            m_sections[open].bodyEnd = header.lineStart;
        open = -1;
        Section section;
        section.nameBegin = header.nameBegin;
        section.nameEnd = header.nameEnd;
        section.bodyBegin = header.bodyBegin;
        section.bodyEnd = size;
        const QString folded = sectionName(section).toCaseFolded();
        if (m_byName.contains(folded))
            continue;
        open = int(m_sections.size());
        m_byName.insert(folded, open);
        m_sections.append(section);
    }
}

IniFile IniFile::parse(const QString &text)
{
    return fromBytes(QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

IniFile IniFile::load(const QString &path)
{
    if (auto bytes = readFileBytes(path))
        return fromBytes(*bytes);
    return parse(ReadTextFile(path));
}

QString IniFile::decode(qsizetype begin, qsizetype end) const
{
    return decodeBytes(QByteArrayView(m_bytes.constData() + begin, end - begin));
}

QString IniFile::decodeBytes(QByteArrayView bytes) const
{
    return m_utf8 ? QString::fromUtf8(bytes) : fromWin1252(bytes);
}

QString IniFile::sectionName(const Section &section) const
{
    // Trimmed again once decoded: a byte order mark that opens the name decodes to nothing, and
    // the blanks after it would otherwise stay, so the name listed would not be found by a
    // lookup, which trims what it is given.
    return trimBlanks(decode(section.nameBegin, section.nameEnd));
}

int IniFile::sectionIndex(QStringView section) const
{
    ensureSections();
    return m_byName.value(trimBlanksView(section).toString().toCaseFolded(), -1);
}

void IniFile::readEntries(Section &section) const
{
    section.firstEntry = int(m_entries.size());
    qsizetype pos = section.bodyBegin;
    Entry entry{};
    while (nextKeyLine(pos, section.bodyEnd, entry))
        m_entries.append(entry);
    section.entryCount = int(m_entries.size()) - section.firstEntry;
}

bool IniFile::nextKeyLine(qsizetype &pos, qsizetype end, Entry &entry) const
{
    const char *data = m_bytes.constData();
    while (pos < end) {
        const qsizetype lineStart = pos;
        const LineBounds line = lineAt(data, pos, end);
        pos = line.next;
        const void *eq = std::memchr(data + lineStart, '=', size_t(line.contentEnd - lineStart));
        if (!eq)
            continue; // no key on this line
        const qsizetype eqAt = static_cast<const char *>(eq) - data;
        const Span key = trimmed(data, lineStart, eqAt);
        if (key.begin == key.end)
            continue;
        Span value = trimmed(data, eqAt + 1, line.contentEnd);
        if (value.end - value.begin >= 2) {
            const char first = data[value.begin];
            if ((first == '"' || first == '\'') && data[value.end - 1] == first) {
                ++value.begin;
                --value.end;
            }
        }
        entry = {key.begin, key.end, value.begin, value.end};
        return true;
    }
    return false;
}

template <typename Key> bool IniFile::keyMatches(const Entry &entry, Key foldedKey) const
{
    const QByteArrayView key(m_bytes.constData() + entry.keyBegin, entry.keyEnd - entry.keyBegin);
    if (!isAscii(key))
        return decodeBytes(key).toCaseFolded() == foldedKey;
    // Plain ASCII, nearly every key, is folded where it stands without being decoded: the search's
    // first read of the pool asks for six keys of every card, and decoding them all is too slow.
    if (key.size() != foldedKey.size())
        return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (QChar::toCaseFolded(char16_t(key[i])) != QChar(foldedKey[i]).unicode())
            return false;
    }
    return true;
}

template <typename Key> QString IniFile::lookUp(int index, Key foldedKey) const
{
    ensureSections();
    if (index < 0 || index >= m_sections.size())
        return {};
    Section &section = m_sections[index];
    if (section.firstEntry < 0)
        readEntries(section);
    for (int i = section.firstEntry; i < section.firstEntry + section.entryCount; ++i) {
        const Entry &entry = m_entries[i];
        if (!keyMatches(entry, foldedKey))
            continue;
        qsizetype end = entry.valueEnd;
        if (!m_utf8)
            end = std::min(end, entry.valueBegin + MaxValueLength);
        return iniValueResult(decode(entry.valueBegin, end));
    }
    return {};
}

QString IniFile::value(int index, const QString &key) const
{
    return lookUp(index, QStringView(trimBlanks(key).toCaseFolded()));
}

QString IniFile::value(int index, QLatin1StringView key) const
{
    return lookUp(index, key);
}

QString IniFile::value(const QString &section, const QString &key) const
{
    return value(sectionIndex(section), key);
}

QStringList IniFile::sectionNames() const
{
    ensureSections();
    QStringList names;
    names.reserve(m_sections.size());
    for (const Section &s : m_sections)
        names.append(sectionName(s));
    return names;
}

QString iniValueResult(const QString &raw)
{
    return trimBlanks(raw.left(IniFile::MaxValueLength));
}

QString ReadIniValue(const QString &section, const QString &key, const QString &file)
{
    if (!FileExists(file))
        return {};
    return iniValueResult(IniFile::load(file).value(section, key));
}

QByteArray IniFile::withEntry(QStringView section, QStringView key, QStringView line) const
{
    const auto encode = [this](QStringView text) {
        return m_utf8 ? text.toUtf8() : toWin1252(text);
    };
    const QByteArray newLine = encode(line) + QByteArray("\r\n");
    QByteArray out = m_bytes;
    // A last line without its line end gets one, so a line can follow it; a place at the old end
    // is then after it. A carriage return already there is its start: a second one would become
    // part of the line ("[settings" would turn into a header of another name).
    if (out.size() > m_textStart && !out.endsWith('\n'))
        out.append(out.endsWith('\r') ? "\n" : "\r\n");
    const auto place = [&](qsizetype at) { return at == m_bytes.size() ? out.size() : at; };

    const int index = sectionIndex(section);
    if (index < 0)
        return out + encode(u'[' + section.toString() + u']') + QByteArray("\r\n") + newLine;
    const Span body{m_sections[index].bodyBegin, m_sections[index].bodyEnd};
    const QString foldedKey = key.toString().toCaseFolded();
    const char *data = m_bytes.constData();
    qsizetype pos = body.begin;
    Entry entry{};
    while (nextKeyLine(pos, body.end, entry)) {
        if (!keyMatches(entry, QStringView(foldedKey)))
            continue;
        qsizetype lineStart = entry.keyBegin;
        while (lineStart > body.begin && data[lineStart - 1] != '\n')
            --lineStart;
        return out.replace(lineStart, place(pos) - lineStart, newLine);
    }
    qsizetype after = body.begin; // the end of the last line that is not blank
    for (pos = body.begin; pos < body.end;) {
        const LineBounds bounds = lineAt(data, pos, body.end);
        const Span content = trimmed(data, pos, bounds.contentEnd);
        pos = bounds.next;
        if (content.begin < content.end)
            after = pos;
    }
    return out.insert(place(after), newLine);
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

} // namespace

bool WriteIniValue(const QString &section, const QString &key, const QString &value,
                   const QString &file)
{
    QByteArray old;
    if (FileExists(file)) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        old = in.readAll();
    }
    const QString wantedKey = oneLine(key).trimmed();
    const QByteArray out = IniFile::fromBytes(old).withEntry(
        oneLine(section).trimmed(), wantedKey, wantedKey.toUpper() + u'=' + oneLine(value));
    return ReplaceFile(file, out);
}

} // namespace tavlora
