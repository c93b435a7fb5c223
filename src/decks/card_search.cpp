#include "card_search.h"

#include "cards/card_database.h"
#include "cards/file_util.h"
#include "cards/ini_file.h"
#include "decks/search_results_model.h"
#include "table/card_record.h"

#include <QStringMatcher>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

namespace tavlora {

QString SearchText::done(qint64 milliseconds)
{
    return QStringLiteral("Search Done!\r\nIt took ") + QString::number(milliseconds) +
           QStringLiteral(" mil/sec");
}

const QStringList &typeIconChoices()
{
    static const QStringList choices = {
        QString(),
        QStringLiteral("Monster"),
        QStringLiteral("Trap"),
        QStringLiteral("Effect"),
        QStringLiteral("Magic"),
        QStringLiteral("Wind"),
        QStringLiteral("Water"),
        QStringLiteral("Dark"),
        QStringLiteral("Light"),
        QStringLiteral("Earth"),
        QStringLiteral("Fire"),
        QStringLiteral("Equip"),
        QStringLiteral("Ritual"),
        QStringLiteral("Continuous"),
        QStringLiteral("Field"),
        QStringLiteral("Counter"),
        QStringLiteral("Quick-Play"),
    };
    return choices;
}

const QStringList &comparisonChoices()
{
    static const QStringList choices = {QStringLiteral("<="), QStringLiteral(">="),
                                        QStringLiteral("=")};
    return choices;
}

QString setItemText(const QString &code)
{
    if (code.isEmpty())
        return code;
    return code.left(1).toUpper() + code.mid(1);
}

SearchFilters SearchFilters::trimmed() const
{
    SearchFilters t;
    t.nameContains = trimBlanks(nameContains);
    t.typeIcon = trimBlanks(typeIcon);
    t.level = trimBlanks(level);
    t.atk = trimBlanks(atk);
    t.def = trimBlanks(def);
    t.levelOp = levelOp;
    t.atkOp = atkOp;
    t.defOp = defOp;
    return t;
}

namespace {

bool isAttribute(const QString &value)
{
    static const QStringList attributes = {
        QStringLiteral("Wind"),  QStringLiteral("Water"), QStringLiteral("Dark"),
        QStringLiteral("Light"), QStringLiteral("Earth"), QStringLiteral("Fire"),
    };
    return attributes.contains(value);
}

bool isMagicTrapIcon(const QString &value)
{
    static const QStringList icons = {
        QStringLiteral("Equip"),   QStringLiteral("Continuous"), QStringLiteral("Field"),
        QStringLiteral("Counter"), QStringLiteral("Quick-Play"),
    };
    return icons.contains(value);
}

std::optional<qint16> wholeNumber(const QString &text)
{
    // Set files hold plain numbers like "1500" or "-1"; read those directly, since every card of
    // every set passes through here. Anything else takes the general rule.
    const qsizetype size = text.size();
    if (size > 0 && size <= 6) {
        const bool negative = text[0] == u'-';
        qsizetype i = negative ? 1 : 0;
        int value = 0;
        bool digits = i < size;
        for (; digits && i < size; ++i) {
            const char16_t c = text[i].unicode();
            digits = c >= u'0' && c <= u'9';
            value = value * 10 + (c - u'0');
        }
        if (digits) {
            value = negative ? -value : value;
            if (value < -32768 || value > 32767)
                return std::nullopt;
            return qint16(value);
        }
    }
    if (!IsWholeNumber(text))
        return std::nullopt;
    return toWholeNumber(text);
}

// Names are searched as one text of lines, so neither a name nor the filter may hold a line
// break of its own.
QString oneLine(QString text)
{
    return text.replace(u'\n', u' ');
}

// What the type/icon and number filters look at, prepared once per card: a repeated search
// compares numbers instead of reading texts.
struct CardStats {
    QString type; // lower-cased
    QString icon; // lower-cased
    bool effect = false;
    bool blank = true; // type, level and icon all empty
    std::optional<qint16> level;
    std::optional<qint16> atk;
    std::optional<qint16> def;

    // The same straight from a parsed set file's section, without building a card record.
    static CardStats fromSection(const IniFile &ini, int section);
};

bool needsCardStats(const SearchFilters &filters)
{
    return !filters.typeIcon.isEmpty() || !filters.numbersEmpty();
}

// One number box. A box that is not a whole number does not apply; an applying box drops a card
// whose field is not a whole number.
struct NumberFilter {
    enum class Compare { None, AtMost, AtLeast, Equal };
    std::optional<qint16> limit;
    Compare compare = Compare::None;

    NumberFilter() = default;
    NumberFilter(const QString &box, const QString &op)
        : limit(wholeNumber(box))
        , compare(op == u"<="   ? Compare::AtMost
                  : op == u">=" ? Compare::AtLeast
                  : op == u"="  ? Compare::Equal
                                : Compare::None)
    {}

    bool accepts(const std::optional<qint16> &field) const
    {
        if (!limit)
            return true;
        if (!field)
            return false;
        switch (compare) {
        case Compare::AtMost:
            return *field <= *limit;
        case Compare::AtLeast:
            return *field >= *limit;
        case Compare::Equal:
            return *field == *limit;
        case Compare::None:
            break;
        }
        return false; // no operator selected
    }
};

// The filters of one search, prepared once: the texts are read at every name, but they only
// change when a "Trap"-like choice empties the number boxes.
class Criteria {
public:
    explicit Criteria(const SearchFilters &filters)
        : m_name(oneLine(filters.nameContains.toLower()))
        , m_matcher(m_name)
        , m_needsStats(needsCardStats(filters))
    {
        const QString &choice = filters.typeIcon;
        m_value = choice.toLower();
        m_rule = choice.isEmpty()          ? Rule::None
                 : choice == u"Monster"    ? Rule::Monster
                 : choice == u"Effect"     ? Rule::Effect
                 : isAttribute(choice)     ? Rule::Type
                 : choice == u"Ritual"     ? Rule::Ritual
                 : choice == u"Trap"       ? Rule::TypeThenEmpty
                 : choice == u"Magic"      ? Rule::TypeThenEmpty
                 : isMagicTrapIcon(choice) ? Rule::IconThenEmpty
                                           : Rule::Never;
        m_numbers = {NumberFilter(filters.level, filters.levelOp),
                     NumberFilter(filters.atk, filters.atkOp),
                     NumberFilter(filters.def, filters.defOp)};
    }

    bool needsStats() const { return m_needsStats; }
    bool numbersEmptied() const { return m_numbersEmptied; }

    // Calls visit(i) for every name of a set that passes the name filter, in order. lowerNames
    // holds the lower-cased names one after the other, each followed by a line break, and
    // starts where each begins: one scan of the set finds every match.
    template <typename Visit>
    void forEachNameAccepted(const QString &lowerNames, const QVector<qsizetype> &starts,
                             Visit visit) const
    {
        if (m_name.isEmpty()) {
            for (qsizetype i = 0; i < starts.size(); ++i)
                visit(i);
            return;
        }
        qsizetype i = 0;
        for (qsizetype at = m_matcher.indexIn(lowerNames); at >= 0;) {
            // A filter holds no line break, so a match lies inside one name.
            i = std::upper_bound(starts.begin() + i, starts.end(), at) - starts.begin() - 1;
            visit(i);
            if (++i >= starts.size())
                break;
            at = m_matcher.indexIn(lowerNames, starts[i]);
        }
    }

    bool statsAccepted(const CardStats &card)
    {
        if (m_rule != Rule::None) {
            if (card.blank)
                return false;
            switch (m_rule) {
            case Rule::None:
                break;
            case Rule::Monster:
                if (!card.level)
                    return false;
                break;
            case Rule::Effect:
                if (!card.effect)
                    return false;
                break;
            case Rule::Type:
                if (card.type != m_value)
                    return false;
                break;
            case Rule::Ritual:
                if (card.icon != u"ritual")
                    return false;
                break;
            case Rule::TypeThenEmpty:
            case Rule::IconThenEmpty:
                if ((m_rule == Rule::TypeThenEmpty ? card.type : card.icon) != m_value)
                    return false;
                m_numbers = {};
                m_numbersEmptied = true;
                return true;
            case Rule::Never:
                return false;
            }
        }
        return m_numbers[0].accepts(card.level) && m_numbers[1].accepts(card.atk) &&
               m_numbers[2].accepts(card.def);
    }

private:
    enum class Rule { None, Monster, Effect, Type, Ritual, TypeThenEmpty, IconThenEmpty, Never };

    QString m_name;
    QStringMatcher m_matcher;
    bool m_needsStats;
    Rule m_rule = Rule::None;
    QString m_value;
    std::array<NumberFilter, 3> m_numbers;
    bool m_numbersEmptied = false;
};

void emptyNumbers(SearchFilters &filters)
{
    filters.level.clear();
    filters.atk.clear();
    filters.def.clear();
}

std::optional<std::filesystem::file_time_type> modificationTime(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    std::error_code error;
    const auto time =
        std::filesystem::last_write_time(std::filesystem::path(path.toStdU16String()), error);
    if (error)
        return std::nullopt;
    return time;
}

} // namespace

namespace {

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// A field as the card lookup would read it: cut to 749 characters and trimmed. Plain ASCII of
// ordinary length, which is every stat of every card in practice, needs no decoding.
QString fieldText(const IniFile &ini, QByteArrayView raw)
{
    if (raw.size() <= IniFile::MaxValueLength && isAscii(raw))
        return QString::fromLatin1(raw);
    return iniValueResult(ini.decodeBytes(raw));
}

// fieldText lower-cased; ASCII is lowered as it is copied.
QString lowerFieldText(const IniFile &ini, QByteArrayView raw)
{
    if (raw.size() > IniFile::MaxValueLength || !isAscii(raw))
        return fieldText(ini, raw).toLower();
    QString text(raw.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        out[i] = char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return text;
}

bool containsEffect(QByteArrayView group)
{
    static constexpr char word[] = "effect";
    for (qsizetype i = 0; i + 6 <= group.size(); ++i) {
        qsizetype k = 0;
        while (k < 6 && (group[i + k] | 0x20) == word[k])
            ++k;
        if (k == 6)
            return true;
    }
    return false;
}

std::optional<qint16> wholeNumber(const IniFile &ini, QByteArrayView raw)
{
    if (raw.size() > 0 && raw.size() <= 6) {
        const bool negative = raw[0] == '-';
        qsizetype i = negative ? 1 : 0;
        int value = 0;
        bool digits = i < raw.size();
        for (; digits && i < raw.size(); ++i) {
            digits = raw[i] >= '0' && raw[i] <= '9';
            value = value * 10 + (raw[i] - '0');
        }
        if (digits) {
            value = negative ? -value : value;
            if (value < -32768 || value > 32767)
                return std::nullopt;
            return qint16(value);
        }
    }
    return wholeNumber(fieldText(ini, raw));
}

} // namespace

CardStats CardStats::fromSection(const IniFile &ini, int section)
{
    enum Key { Group, Type, Atk, Icon, Def, Level, KeyCount };
    static constexpr std::array<QByteArrayView, KeyCount> names = {"group", "type", "atk",
                                                                   "icon",  "def",  "level"};
    std::array<QByteArrayView, KeyCount> raw{};
    std::array<bool, KeyCount> found{};
    ini.forEachRawEntry(section, [&](QByteArrayView key, QByteArrayView value) {
        for (int k = 0; k < KeyCount; ++k) {
            if (!found[k] && key.size() == names[k].size() &&
                key.compare(names[k], Qt::CaseInsensitive) == 0) {
                found[k] = true;
                raw[k] = value;
                return;
            }
        }
    });
    CardStats card;
    card.type = lowerFieldText(ini, raw[Type]);
    card.icon = lowerFieldText(ini, raw[Icon]);
    card.effect = isAscii(raw[Group])
                      ? containsEffect(raw[Group])
                      : fieldText(ini, raw[Group]).contains(u"effect", Qt::CaseInsensitive);
    card.blank = raw[Type].isEmpty() && raw[Level].isEmpty() && raw[Icon].isEmpty();
    card.level = wholeNumber(ini, raw[Level]);
    card.atk = wholeNumber(ini, raw[Atk]);
    card.def = wholeNumber(ini, raw[Def]);
    return card;
}

bool typeIconKeepsNumbers(const QString &typeIcon)
{
    return typeIcon == u"Monster" || isAttribute(typeIcon) || typeIcon == u"Ritual" ||
           typeIcon == u"Effect";
}

struct CardSearch::SetData {
    std::filesystem::file_time_type modified; // of the set file these were taken from
    QStringList names;                        // trimmed, none empty
    QString lowerNames;                       // lower-cased, each followed by a line break
    QVector<qsizetype> starts;                // where each name begins in lowerNames
    QVector<CardStats> stats;                 // one per name once a search needed them
};

CardSearch::CardSearch(const CardDatabase &db)
    : m_db(db)
{}

CardSearch::~CardSearch() = default;

QStringList CardSearch::indexNames(const QString &code) const
{
    QStringList names;
    if (m_db.ensureIndex(code)) {
        names = m_db.readIndex(code);
    } else {
        // An index that cannot be written (a read-only folder) is used from memory.
        names = CardDatabase::buildIndexText(ReadTextFile(m_db.setFilePath(code)))
                    .split(QStringLiteral("\r\n"));
    }
    QStringList trimmed;
    trimmed.reserve(names.size());
    for (const QString &name : names) {
        const QString t = trimBlanks(name);
        if (!t.isEmpty())
            trimmed.append(t);
    }
    return trimmed;
}

const CardSearch::SetData *CardSearch::prepare(const QString &code, bool withStats, SearchEnd &end)
{
    // One question to the file system per set and search: the set file's time tells whether
    // it is there and whether what we hold for it is current. The index of an unchanged set is
    // not looked at again; it is never rebuilt while it exists anyway.
    const auto modified = modificationTime(m_db.setFilePath(code));
    std::shared_ptr<SetData> data = m_sets.value(code);
    if (!modified || !data || data->modified != *modified) {
        m_sets.remove(code);
        data.reset();
        if (!modified) {
            end = SearchEnd::MissingSetFile;
            return nullptr;
        }
        auto fresh = std::make_shared<SetData>();
        fresh->modified = *modified;
        fresh->names = indexNames(code);
        if (fresh->names.isEmpty()) {
            end = SearchEnd::EmptyIndex;
            return nullptr;
        }
        fresh->starts.reserve(fresh->names.size());
        for (const QString &name : fresh->names) {
            fresh->starts.append(fresh->lowerNames.size());
            fresh->lowerNames += name;
            fresh->lowerNames += u'\n';
        }
        // Lower-cased in one go; a name's own line breaks become blanks so it stays one line.
        for (qsizetype i = 0; i + 1 < fresh->starts.size(); ++i) {
            for (qsizetype k = fresh->starts[i]; k < fresh->starts[i + 1] - 1; ++k) {
                if (fresh->lowerNames[k] == u'\n')
                    fresh->lowerNames[k] = u' ';
            }
        }
        fresh->lowerNames = std::move(fresh->lowerNames).toLower();
        data = fresh;
        m_sets.insert(code, data);
    }
    if (withStats && data->stats.size() != data->names.size()) {
        const auto ini = m_db.setFile(code);
        if (!ini) {
            m_sets.remove(code);
            end = SearchEnd::MissingSetFile;
            return nullptr;
        }
        data->stats.clear();
        data->stats.reserve(data->names.size());
        for (const QString &name : data->names)
            data->stats.append(CardStats::fromSection(*ini, ini->sectionIndex(name)));
    }
    return data.get();
}

SearchEnd CardSearch::run(const QString &choice, const QStringList &setItems,
                          SearchFilters &filters, SearchResultsModel &results)
{
    filters = filters.trimmed();
    Criteria criteria(filters);
    SearchEnd end = SearchEnd::Done;
    const bool all = choice == SearchText::All;
    for (const QString &item : setItems) {
        if (!all && item != choice)
            continue;
        const SetData *set = prepare(item.toLower(), criteria.needsStats(), end);
        if (!set)
            break;
        const QString shown = item.toUpper();
        criteria.forEachNameAccepted(set->lowerNames, set->starts, [&](qsizetype i) {
            if (!criteria.needsStats() || criteria.statsAccepted(set->stats[i]))
                results.appendResult(shown, set->names[i]);
        });
    }
    if (criteria.numbersEmptied())
        emptyNumbers(filters);
    return end;
}

} // namespace tavlora
