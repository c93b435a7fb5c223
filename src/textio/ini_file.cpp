#include "ini_file.h"

#include "file_util.h"
#include "text_codec.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

namespace tavlora {

namespace {

using IniScan::isBlank;
using IniScan::Span;

char16_t foldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

constexpr quint64 HashSeed = 1469598103934665603ull;
constexpr quint64 HashPrime = 1099511628211ull;
constexpr quint64 HighBits = 0x8080808080808080ull;

// Eight ASCII characters, A-Z lowered, mixed into the hash at once.
quint64 mixFoldedWord(quint64 h, quint64 word)
{
    h = (h ^ FoldedWords::lower(word)) * HashPrime;
    return h ^ (h >> 32);
}

// A hash that ignores letter case, so names are found in any case without lower-casing them.
// Names whose case-folded form is plain ASCII (nearly all) are hashed eight characters at a
// time, the same way from bytes and from text; any other name character by character.
std::optional<size_t> asciiFoldedHash(QByteArrayView bytes)
{
    quint64 h = HashSeed ^ quint64(bytes.size());
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        const quint64 word = qFromLittleEndian<quint64>(bytes.data() + i);
        if (word & HighBits)
            return std::nullopt;
        h = mixFoldedWord(h, word);
    }
    if (i < bytes.size()) {
        const quint64 word = FoldedWords::pack(bytes.sliced(i));
        if (word & HighBits)
            return std::nullopt;
        h = mixFoldedWord(h, word);
    }
    return size_t(h);
}

size_t foldedHash(QStringView text)
{
    auto folded = [](QChar c) {
        return c.unicode() < 128 ? foldAscii(c.unicode()) : c.toCaseFolded().unicode();
    };
    const bool ascii =
        std::all_of(text.begin(), text.end(), [&](QChar c) { return folded(c) < 128; });
    if (!ascii) {
        quint64 h = HashSeed;
        for (const QChar c : text)
            h = (h ^ folded(c)) * HashPrime;
        return size_t(h);
    }
    // Packed as the bytes of the same characters would be loaded, lowest address first.
    quint64 h = HashSeed ^ quint64(text.size());
    for (qsizetype i = 0; i < text.size(); i += 8) {
        quint64 word = 0;
        for (qsizetype k = 0; k < 8 && i + k < text.size(); ++k)
            word |= quint64(folded(text[i + k])) << (8 * k);
        h = mixFoldedWord(h, word);
    }
    return size_t(h);
}

enum class Folded { Equal, Different, Undecided };

// Compares ASCII bytes with a text, ignoring the case of ASCII letters. A character beyond ASCII
// on either side leaves the answer to the full comparison of decoded text.
Folded compareFoldedAscii(QByteArrayView bytes, QStringView text)
{
    if (bytes.size() != text.size())
        return Folded::Undecided;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char16_t t = text[i].unicode();
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (t == b && b < 128)
            continue; // most characters match as they stand
        if (t >= 128 || b >= 128)
            return Folded::Undecided;
        if (foldAscii(t) != foldAscii(b))
            return Folded::Different;
    }
    return Folded::Equal;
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
        const Span content = IniScan::trimmed(data, at, line.contentEnd);
        const void *close = std::memchr(data + at + 1, ']', size_t(content.end - at - 1));
        const qsizetype nameEnd = close ? static_cast<const char *>(close) - data : content.end;
        const Span name = IniScan::trimmed(data, at + 1, nameEnd);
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
    m_sections.reserve(size / 256);
    m_byHash.reserve(size / 256);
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
        const QByteArrayView nameBytes(m_bytes.constData() + header.nameBegin,
                                       header.nameEnd - header.nameBegin);
        if (const auto hash = asciiFoldedHash(nameBytes)) {
            section.hash = *hash;
        } else {
            section.decodedName = int(m_decodedNames.size());
            // Trimmed again once decoded: a byte order mark that opens the name decodes to
            // nothing, and the blanks after it would otherwise stay, so the name listed would
            // not be found by a lookup, which trims what it is given.
            m_decodedNames.append(trimBlanks(decode(header.nameBegin, header.nameEnd)));
            section.hash = foldedHash(m_decodedNames.back());
        }
        section.bodyBegin = header.bodyBegin;
        section.bodyEnd = size;
        if (!addSection(section))
            continue;
        open = int(m_sections.size()) - 1;
    }
}

bool IniFile::forEachListedSection(qsizetype count,
                                   const std::function<QStringView(qsizetype)> &name,
                                   const std::function<void(qsizetype, Body)> &visit) const
{
    // The hashes of the names passed so far, so a repeated name is noticed: a lookup would find
    // its first section, which is for the lookup table to tell. Zero marks a free slot.
    std::vector<size_t> seen(std::bit_ceil(size_t(count) * 2 + 2), 0);
    const size_t mask = seen.size() - 1;
    const char *data = m_bytes.constData();
    qsizetype pos = m_textStart;
    Header header{};
    bool more = nextHeader(pos, header);
    for (qsizetype i = 0; i < count; ++i) {
        if (!more)
            return false;
        const QByteArrayView bytes(data + header.nameBegin, header.nameEnd - header.nameBegin);
        const std::optional<size_t> hash = asciiFoldedHash(bytes);
        if (!hash || compareFoldedAscii(bytes, trimBlanksView(name(i))) != Folded::Equal)
            return false;
        const size_t mark = *hash | 1;
        size_t slot = mark & mask;
        for (; seen[slot] != 0; slot = (slot + 1) & mask) {
            if (seen[slot] == mark)
                return false; // a repeat, or a name of the same hash
        }
        seen[slot] = mark;
        const Header current = header;
        more = nextHeader(pos, header);
        visit(i, Body{current.bodyBegin, more ? header.lineStart : m_bytes.size()});
    }
    return !more;
}

bool IniFile::addSection(const Section &section) const
{
    const auto [begin, end] = m_byHash.equal_range(section.hash);
    for (auto it = begin; it != end; ++it) {
        if (sectionNameMatches(m_sections[*it], sectionName(section)))
            return false;
    }
    m_byHash.insert(section.hash, int(m_sections.size()));
    m_sections.append(section);
    return true;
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
    if (section.decodedName >= 0)
        return m_decodedNames[section.decodedName];
    return QString::fromLatin1(m_bytes.constData() + section.nameBegin,
                               section.nameEnd - section.nameBegin);
}

bool IniFile::sectionNameMatches(const Section &section, QStringView name) const
{
    if (section.decodedName < 0) {
        const Folded folded =
            compareFoldedAscii(QByteArrayView(m_bytes.constData() + section.nameBegin,
                                              section.nameEnd - section.nameBegin),
                               name);
        if (folded != Folded::Undecided)
            return folded == Folded::Equal;
    }
    return sectionName(section).compare(name, Qt::CaseInsensitive) == 0;
}

int IniFile::sectionIndex(QStringView section) const
{
    ensureSections();
    const QStringView wanted = trimBlanksView(section);
    const auto [begin, end] = m_byHash.equal_range(foldedHash(wanted));
    for (auto it = begin; it != end; ++it) {
        if (sectionNameMatches(m_sections[*it], wanted))
            return *it;
    }
    return -1;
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

bool IniFile::keyMatches(const Entry &entry, QStringView key) const
{
    const Folded folded = compareFoldedAscii(
        QByteArrayView(m_bytes.constData() + entry.keyBegin, entry.keyEnd - entry.keyBegin), key);
    if (folded != Folded::Undecided)
        return folded == Folded::Equal;
    return decode(entry.keyBegin, entry.keyEnd).compare(key, Qt::CaseInsensitive) == 0;
}

bool IniFile::keyMatches(const Entry &entry, QLatin1StringView key) const
{
    const qsizetype length = entry.keyEnd - entry.keyBegin;
    if (length != key.size())
        return false;
    const char *data = m_bytes.constData() + entry.keyBegin;
    for (qsizetype i = 0; i < length; ++i) {
        if (foldAscii(char16_t(static_cast<unsigned char>(data[i]))) !=
            foldAscii(char16_t(static_cast<unsigned char>(key[i].toLatin1()))))
            return false;
    }
    return true;
}

template <typename Key> QString IniFile::lookUp(int index, Key key) const
{
    ensureSections();
    if (index < 0 || index >= m_sections.size())
        return {};
    Section &section = m_sections[index];
    if (section.firstEntry < 0)
        readEntries(section);
    for (int i = section.firstEntry; i < section.firstEntry + section.entryCount; ++i) {
        const Entry &entry = m_entries[i];
        if (!keyMatches(entry, key))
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
    const QString wanted = trimBlanks(key);
    return lookUp(index, QStringView(wanted));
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
    return iniValueResult(IniFile::load(file).value(section, key.toLower()));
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
    const Body body{m_sections[index].bodyBegin, m_sections[index].bodyEnd};
    const char *data = m_bytes.constData();
    qsizetype pos = body.begin;
    Entry entry{};
    while (nextKeyLine(pos, body.end, entry)) {
        if (!keyMatches(entry, key))
            continue;
        qsizetype lineStart = entry.keyBegin;
        while (lineStart > body.begin && data[lineStart - 1] != '\n')
            --lineStart;
        return out.replace(lineStart, place(pos) - lineStart, newLine);
    }
    qsizetype after = body.begin; // the end of the last line that is not blank
    for (pos = body.begin; pos < body.end;) {
        const LineBounds bounds = lineAt(data, pos, body.end);
        const Span content = IniScan::trimmed(data, pos, bounds.contentEnd);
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
