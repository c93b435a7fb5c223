#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <type_traits>

namespace tavlora {

// Scanning an INI document's bytes. Inline: a reader of thousands of sections runs these on every
// line it reads.
namespace IniScan {

inline bool isBlank(char c)
{
    // Most bytes are above the blank: one comparison tells them.
    return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t');
}

struct Span {
    qsizetype begin;
    qsizetype end;
};

// The bytes from begin to end without the blanks at either end.
inline Span trimmed(const char *data, qsizetype begin, qsizetype end)
{
    while (begin < end && isBlank(data[begin]))
        ++begin;
    while (end > begin && isBlank(data[end - 1]))
        --end;
    return {begin, end};
}

// The high bit of every byte of word that equals c.
constexpr quint64 bytesEqual(quint64 word, char c)
{
    constexpr quint64 low7 = 0x7F7F7F7F7F7F7F7Full;
    const quint64 x = word ^ (0x0101010101010101ull * static_cast<unsigned char>(c));
    return ~(((x & low7) + low7) | x | low7);
}

// The first byte from pos before end that is a or b; end when there is none. Eight bytes at a
// time: the lines read most are short, where a call to memchr costs more than it saves.
inline qsizetype findEither(const char *data, qsizetype pos, qsizetype end, char a, char b)
{
    for (; pos + 8 <= end; pos += 8) {
        const quint64 word = qFromLittleEndian<quint64>(data + pos);
        if (const quint64 hits = bytesEqual(word, a) | bytesEqual(word, b))
            return pos + std::countr_zero(hits) / 8;
    }
    for (; pos < end; ++pos) {
        if (data[pos] == a || data[pos] == b)
            return pos;
    }
    return end;
}

// The first line feed from pos before end, or end: a short line word by word, a long one by
// memchr.
inline qsizetype lineFeedFrom(const char *data, qsizetype pos, qsizetype end)
{
    const qsizetype near = std::min(end, pos + 24);
    const qsizetype at = findEither(data, pos, near, '\n', '\n');
    if (at < near || near == end)
        return at;
    const void *feed = std::memchr(data + near, '\n', size_t(end - near));
    return feed ? static_cast<const char *>(feed) - data : end;
}

} // namespace IniScan

// An INI document read with the rules of the Windows private-profile functions: section and key
// names match without regard to case, the first occurrence of a section or key wins, values are
// the text after the first "=" trimmed of blanks, and a value wholly enclosed in matching quotes
// loses them. Lines may end in CR LF or LF alone. Anything else (binary data, lines without "=",
// text before the first section) is passed over.
//
// The document keeps the file's bytes and decodes only what is asked for: the first lookup finds
// the section headers, and a section's key lines are read the first time one of its keys is asked
// for. A pool of thousands of cards is searched this way without turning every line of every set
// file into strings.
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
    // The same for a key the program spells out (always lower-case ASCII).
    QString value(int section, QLatin1StringView key) const;
    QString value(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const { return sectionIndex(section) >= 0; }

    // The lines of one section, after its header up to the next one.
    struct Body {
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    // Visits the sections of a list of names in order, when the document's section headers are
    // exactly those names in that order (matched as lookups match them): visit(i, body) for the
    // section of name(i). Returns false, having visited the sections before it, at the first
    // header that is anything else (another name, a repeat of an earlier one, a name beyond
    // ASCII, a header beyond the list) or when the headers run out first. A reader of every
    // section in file order builds no lookup table this way; it asks by name when this fails.
    bool forEachListedSection(qsizetype count, const std::function<QStringView(qsizetype)> &name,
                              const std::function<void(qsizetype, Body)> &visit) const;

    // The key lines of a section in file order, undecoded: fn(key, value) gets the trimmed key
    // and the value as value() would start from (trimmed, enclosing quotes dropped, not yet cut
    // to 749 characters), and returns false once it needs no further line. For hot loops that
    // read a few known keys of many sections; the first line of a key is the one that counts.
    template <typename Fn> void forEachRawEntry(Body body, Fn fn) const
    {
        const char *data = m_bytes.constData();
        qsizetype pos = body.begin;
        Entry e{};
        // Read straight from the bytes: a hot loop visits each section once.
        while (nextKeyLine(pos, body.end, e)) {
            if (!fn(QByteArrayView(data + e.keyBegin, e.keyEnd - e.keyBegin),
                    QByteArrayView(data + e.valueBegin, e.valueEnd - e.valueBegin)))
                return;
        }
    }
    // Decodes bytes of this document (Windows-1252, or UTF-8 after a byte-order mark).
    QString decodeBytes(QByteArrayView bytes) const;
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
        // The name's bytes, trimmed. A name of plain ASCII is matched on them; any other is
        // decoded once, when the document is loaded.
        qsizetype nameBegin = 0;
        qsizetype nameEnd = 0;
        qsizetype bodyBegin = 0; // the lines after the header, up to the next header
        qsizetype bodyEnd = 0;
        size_t hash = 0;
        int decodedName = -1; // in m_decodedNames; -1 for a name of plain ASCII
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
    // The next section header from pos (moved past its line); false when there is none.
    bool nextHeader(qsizetype &pos, Header &header) const;
    // Finds the sections and makes the lookup table, on the first lookup.
    void ensureSections() const;
    QString sectionName(const Section &section) const;
    // Appends the section unless one of the same name is there already.
    bool addSection(const Section &section) const;
    bool sectionNameMatches(const Section &section, QStringView name) const;
    void readEntries(Section &section) const;
    // The next key line from pos (moved past it) up to end; false when there is none.
    inline bool nextKeyLine(qsizetype &pos, qsizetype end, Entry &entry) const;
    bool keyMatches(const Entry &entry, QStringView key) const;
    bool keyMatches(const Entry &entry, QLatin1StringView key) const;
    template <typename Key> QString lookUp(int section, Key key) const;

    QByteArray m_bytes;
    bool m_utf8 = false;
    qsizetype m_textStart = 0; // past a byte-order mark
    mutable bool m_sectionsFound = false;
    mutable QVector<Section> m_sections;
    mutable QVector<Entry> m_entries;
    // The sections by the folded hash of their names, for lookups by name.
    mutable QMultiHash<size_t, int> m_byHash;
    mutable QStringList m_decodedNames;
};

bool IniFile::nextKeyLine(qsizetype &pos, qsizetype end, Entry &entry) const
{
    using namespace IniScan;
    const char *data = m_bytes.constData();
    while (pos < end) {
        // One walk to the "=" or the end of the line, whichever comes first: key lines are short,
        // and only a value may run long.
        const qsizetype lineStart = pos;
        const qsizetype eqAt = findEither(data, pos, end, '=', '\n');
        if (eqAt == end || data[eqAt] == '\n') {
            pos = eqAt == end ? end : eqAt + 1; // no key on this line
            continue;
        }
        const qsizetype feed = lineFeedFrom(data, eqAt + 1, end);
        pos = feed == end ? end : feed + 1;
        const qsizetype contentEnd = feed > eqAt + 1 && data[feed - 1] == '\r' ? feed - 1 : feed;
        const Span key = trimmed(data, lineStart, eqAt);
        if (key.begin == key.end)
            continue;
        Span value = trimmed(data, eqAt + 1, contentEnd);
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

// A short text of plain ASCII with A-Z lowered, eight bytes to a word, the first byte lowest:
// texts equal without regard to case have equal folded words, so a key name or a type is compared
// in one step, and names are hashed eight characters at a time. A text longer than sixteen bytes
// or with a byte beyond ASCII has no folded words (size -1) and equals no text that has them.
struct FoldedWords {
    quint64 head = 0;
    quint64 tail = 0;
    qsizetype size = -1;

    // Eight bytes of plain ASCII (no high bit set) with A-Z lowered.
    static constexpr quint64 lower(quint64 word)
    {
        constexpr quint64 everyByte = 0x0101010101010101ull;
        constexpr quint64 highBits = everyByte * 0x80;
        const quint64 atLeastA = (word + everyByte * (0x80 - 'A')) & highBits;
        const quint64 aboveZ = (word + everyByte * (0x80 - 'Z' - 1)) & highBits;
        return word | (atLeastA & ~aboveZ) >> 2; // 0x80 >> 2 is the 0x20 that lowers a capital
    }

    static constexpr FoldedWords of(QByteArrayView text)
    {
        if (text.size() > 16)
            return {};
        const quint64 head = pack(text.first(std::min<qsizetype>(text.size(), 8)));
        const quint64 tail = text.size() > 8 ? pack(text.sliced(8)) : 0;
        if ((head | tail) & 0x8080808080808080ull)
            return {};
        return {lower(head), lower(tail), text.size()};
    }

    // A text of up to seven bytes as one word, its size in the top byte: texts of up to seven
    // bytes equal without regard to case have equal words, others not. 0 for the empty text and
    // for any text without folded words. A key name is compared in one step this way.
    static constexpr quint64 shortWord(QByteArrayView text)
    {
        if (text.isEmpty() || text.size() > 7)
            return 0;
        const quint64 word = pack(text);
        return word & 0x8080808080808080ull ? 0 : lower(word) | quint64(text.size()) << 56;
    }

    // Up to eight bytes in one word, the first lowest.
    static constexpr quint64 pack(QByteArrayView bytes)
    {
        const qsizetype n = bytes.size();
        if (std::is_constant_evaluated()) {
            quint64 word = 0;
            for (qsizetype i = 0; i < n; ++i)
                word |= quint64(static_cast<unsigned char>(bytes[i])) << (8 * i);
            return word;
        }
        // Keys and types are read by the thousand: two loads that overlap for four bytes or more,
        // the first, middle and last byte below that.
        const auto *p = reinterpret_cast<const uchar *>(bytes.data());
        if (n >= 4) {
            const quint64 low = qFromLittleEndian<quint32>(p);
            const quint64 high = qFromLittleEndian<quint32>(p + n - 4);
            return low | high << (8 * (n - 4));
        }
        if (n == 0)
            return 0;
        return quint64(p[0]) | quint64(p[n / 2]) << (8 * (n / 2)) |
               quint64(p[n - 1]) << (8 * (n - 1));
    }

    friend constexpr bool operator==(const FoldedWords &, const FoldedWords &) = default;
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
