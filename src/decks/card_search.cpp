#include "card_search.h"

#include "cards/card_database.h"
#include "cards/card_record.h"
#include "decks/search_results_model.h"
#include "textio/file_util.h"
#include "textio/folder_watch.h"
#include "textio/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringMatcher>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <thread>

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

// Names are searched as one text of lines, so neither a name nor the filter may hold a line
// break of its own.
QString oneLine(QString text)
{
    return text.replace(u'\n', u' ');
}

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
        : limit(wholeNumberOf(QStringView(box)))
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
        m_choice = qint8(typeIconChoices().indexOf(choice));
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

    bool filtersNames() const { return !m_name.isEmpty(); }

    // Calls visit(i) for every name of a set that passes the name filter, in order. lowerNames
    // holds the lower-cased names one after the other, each followed by a line break, and
    // starts where each begins: one scan of the set finds every match.
    template <typename Visit>
    void forEachNameAccepted(qsizetype count, const QString &lowerNames,
                             const QVector<qsizetype> &starts, Visit visit) const
    {
        if (m_name.isEmpty()) {
            for (qsizetype i = 0; i < count; ++i)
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
            case Rule::Ritual:
                if ((m_rule == Rule::Type ? card.type : card.icon) != m_choice)
                    return false;
                break;
            case Rule::TypeThenEmpty:
            case Rule::IconThenEmpty:
                if ((m_rule == Rule::TypeThenEmpty ? card.type : card.icon) != m_choice)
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
    qint8 m_choice = CardStats::NoChoice; // the type/icon choice's place in the list
    std::array<NumberFilter, 3> m_numbers;
    bool m_numbersEmptied = false;
};

void emptyNumbers(SearchFilters &filters)
{
    filters.level.clear();
    filters.atk.clear();
    filters.def.clear();
}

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

// The type/icon choices lower-cased, and for each length the choices of that length: as short
// words up to seven letters, as folded words beyond.
struct LowerChoices {
    struct Choice {
        FoldedWords words;
        quint64 shortWord;
        qint8 index;
    };
    QList<QByteArray> text;
    QList<QVarLengthArray<Choice, 8>> byLength; // up to the longest choice

    LowerChoices()
    {
        for (const QString &choice : typeIconChoices()) {
            text.append(choice.toLower().toLatin1());
            if (choice.isEmpty())
                continue;
            if (byLength.size() <= choice.size())
                byLength.resize(choice.size() + 1);
            byLength[choice.size()].append({FoldedWords::of(text.back()),
                                            FoldedWords::shortWord(text.back()),
                                            qint8(text.size() - 1)});
        }
    }
};

const LowerChoices &lowerChoices()
{
    static const LowerChoices choices;
    return choices;
}

// The type/icon choice a text equals compared lower-cased, or NoChoice.
qint8 choiceOf(const QString &text)
{
    const QString lower = text.toLower();
    for (qsizetype i = 1; i < lowerChoices().text.size(); ++i) {
        if (QLatin1StringView(lowerChoices().text[i]) == lower)
            return qint8(i);
    }
    return CardStats::NoChoice;
}

// A field beyond plain ASCII of ordinary length, decoded and cut as the card lookup reads it, then
// compared as text. Rare, so kept out of the loop that reads every card.
Q_NEVER_INLINE qint8 decodedChoiceOf(const IniFile &ini, QByteArrayView raw)
{
    return choiceOf(fieldText(ini, raw));
}

// The same for a field's bytes. Plain ASCII is compared as words, with the few choices of its
// length.
qint8 choiceOf(const IniFile &ini, QByteArrayView raw)
{
    const LowerChoices &choices = lowerChoices();
    if (raw.isEmpty())
        return CardStats::NoChoice;
    if (raw.size() < choices.byLength.size()) {
        const auto &sameLength = choices.byLength[raw.size()];
        if (const quint64 word = FoldedWords::shortWord(raw)) {
            for (const LowerChoices::Choice &choice : sameLength) {
                if (choice.shortWord == word)
                    return choice.index;
            }
        } else {
            const auto words = FoldedWords::of(raw);
            for (const LowerChoices::Choice &choice : sameLength) {
                if (choice.words == words)
                    return choice.index;
            }
        }
    }
    if (raw.size() <= IniFile::MaxValueLength && isAscii(raw))
        return CardStats::NoChoice;
    return decodedChoiceOf(ini, raw);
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

Q_NEVER_INLINE std::optional<qint16> longNumberOf(const IniFile &ini, QByteArrayView raw)
{
    return wholeNumberOf(QStringView(fieldText(ini, raw)));
}

// A number field as the card lookup reads it: a value of ordinary length needs no cutting, and
// its bytes are read as they stand.

std::optional<qint16> numberOf(const IniFile &ini, QByteArrayView raw)
{
    if (raw.size() <= IniFile::MaxValueLength)
        return wholeNumberOf(raw);
    return longNumberOf(ini, raw);
}

Q_NEVER_INLINE bool decodedContainsEffect(const IniFile &ini, QByteArrayView group)
{
    return fieldText(ini, group).contains(u"effect", Qt::CaseInsensitive);
}

// The stats straight from a set file's section, without building a card record.
CardStats statsOfSection(const IniFile &ini, IniFile::Body body)
{
    enum Key { Atk, Def, Type, Icon, Group, Level, KeyCount };
    static constexpr std::array<quint64, KeyCount> names = {
        FoldedWords::shortWord("atk"),   FoldedWords::shortWord("def"),
        FoldedWords::shortWord("type"),  FoldedWords::shortWord("icon"),
        FoldedWords::shortWord("group"), FoldedWords::shortWord("level"),
    };
    std::array<QByteArrayView, KeyCount> raw{};
    std::array<bool, KeyCount> found{};
    int missing = KeyCount;
    ini.forEachRawEntry(body, [&](QByteArrayView key, QByteArrayView value) {
        const quint64 word = FoldedWords::shortWord(key);
        for (int k = 0; k < KeyCount; ++k) {
            if (word != names[k])
                continue;
            if (!found[k]) {
                found[k] = true;
                raw[k] = value;
                --missing;
            }
            break;
        }
        return missing > 0;
    });
    CardStats card;
    card.type = choiceOf(ini, raw[Type]);
    card.icon = choiceOf(ini, raw[Icon]);
    const QByteArrayView group = raw[Group];
    card.effect = group.size() <= IniFile::MaxValueLength && isAscii(group)
                      ? containsEffect(group)
                      : decodedContainsEffect(ini, group);
    card.blank = raw[Type].isEmpty() && raw[Level].isEmpty() && raw[Icon].isEmpty();
    card.level = numberOf(ini, raw[Level]);
    card.atk = numberOf(ini, raw[Atk]);
    card.def = numberOf(ini, raw[Def]);
    return card;
}

} // namespace

CardStats CardStats::of(const CardRecord &stats)
{
    CardStats card;
    card.type = choiceOf(stats.type);
    card.icon = choiceOf(stats.icon);
    card.effect = stats.group.contains(u"effect", Qt::CaseInsensitive);
    card.blank = stats.type.isEmpty() && stats.level.isEmpty() && stats.icon.isEmpty();
    card.level = wholeNumberOf(QStringView(stats.level));
    card.atk = wholeNumberOf(QStringView(stats.atk));
    card.def = wholeNumberOf(QStringView(stats.def));
    return card;
}

bool typeIconKeepsNumbers(const QString &typeIcon)
{
    return typeIcon == u"Monster" || isAttribute(typeIcon) || typeIcon == u"Ritual" ||
           typeIcon == u"Effect";
}

struct CardSearch::SetData {
    struct Name {
        qsizetype begin;
        qsizetype size;
    };
    QString code;                        // lower-cased
    QString path;                        // of the set file
    QByteArray fileName;                 // of the set file in the sets folder
    QByteArray indexName;                // of the index in the sets folder
    QString shown;                       // the set list's text upper-cased, as the grid shows it
    FileStamp stamp;                     // of the set file these were taken from
    QString text;                        // the card-name index
    std::optional<FileStamp> indexStamp; // of the index file read, if there was one
    QVector<Name> names;                 // into text: trimmed, none empty
    // The lower-cased names, each followed by a line break, and where each begins; made by the
    // first search that filters by name.
    QString lowerNames;
    QVector<qsizetype> starts;
    QVector<CardStats> stats; // one per name once a search needed them
    quint64 checkedIn = 0;    // the round in which the stamps were last found current

    QStringView name(qsizetype i) const
    {
        return QStringView(text).sliced(names[i].begin, names[i].size);
    }
    bool hasStats() const { return stats.size() == names.size(); }
    void makeLowerNames();
};

void CardSearch::SetData::makeLowerNames()
{
    qsizetype total = 0;
    for (const Name &n : names)
        total += n.size + 1;
    lowerNames.reserve(total);
    starts.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        starts.append(lowerNames.size());
        const QStringView n = name(i);
        const bool ascii =
            std::all_of(n.begin(), n.end(), [](QChar c) { return c.unicode() < 128; });
        if (ascii) {
            const qsizetype at = lowerNames.size();
            lowerNames += n;
            char16_t *out = reinterpret_cast<char16_t *>(lowerNames.data()) + at;
            for (qsizetype k = 0; k < n.size(); ++k) {
                const char16_t c = out[k];
                out[k] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c == u'\n' ? u' ' : c;
            }
        } else {
            // A name's own line breaks become blanks so it stays one line.
            lowerNames += oneLine(n.toString().toLower());
        }
        lowerNames += u'\n';
    }
}

CardSearch::CardSearch(const CardDatabase &db)
    : m_db(db)
{}

CardSearch::~CardSearch() = default;

QString CardSearch::indexText(const QString &code, std::optional<FileStamp> &stamp) const
{
    FileStamp read;
    std::optional<QString> text = m_db.indexText(code, &read);
    if (!text && m_db.ensureIndex(code))
        text = m_db.indexText(code, &read);
    if (text) {
        stamp = read;
        return *text;
    }
    // An index that cannot be written (a read-only folder) is used from memory.
    stamp.reset();
    return CardDatabase::buildIndexText(ReadTextFile(m_db.setFilePath(code)));
}

bool CardSearch::readStats(const IniFile &ini, qsizetype count,
                           const std::function<QStringView(qsizetype)> &name,
                           QVector<CardStats> &stats)
{
    stats.clear();
    stats.reserve(count);
    // The index lists the sections in file order, so the file is read from start to end without
    // asking for any section by name, unless it holds more than its index says.
    const bool inOrder = ini.forEachListedSection(count, name, [&](qsizetype, IniFile::Body body) {
        stats.append(statsOfSection(ini, body));
    });
    if (inOrder)
        return true;
    stats.clear();
    for (qsizetype i = 0; i < count; ++i)
        stats.append(CardStats::of(CardDatabase::cardStatsFrom(ini, name(i).toString())));
    return false;
}

void CardSearch::takeChanges()
{
    // The folder is watched from the search after one that read nothing: setting a watch up and
    // taking it down costs more than it saves to a search object that only ever reads.
    if (!m_watch && m_servedFromHeld)
        m_watch = std::make_unique<FolderWatch>(m_db.setsFolder());
    if (!m_watch) {
        ++m_round;
        return;
    }
    QSet<QString> changed;
    const bool known = m_watch->takeChanges([&changed](QByteArrayView name) {
        // A set's files are its code and an ending ("tst.ptcg", "tst.cnl"; a file being written
        // in their place has more after them).
        const auto dot = std::find(name.begin(), name.end(), '.');
        changed.insert(QString::fromLatin1(QByteArrayView(name.begin(), dot)).toLower());
    });
    if (!known) {
        ++m_round;
        return;
    }
    if (changed.isEmpty())
        return;
    for (const std::shared_ptr<SetData> &data : std::as_const(m_sets)) {
        if (changed.contains(data->code))
            data->checkedIn = 0;
    }
}

std::shared_ptr<CardSearch::SetData> CardSearch::prepare(const QString &item, bool withStats,
                                                         std::optional<FolderStamps> &stamps,
                                                         SearchEnd &end)
{
    std::shared_ptr<SetData> data = m_sets.value(item);
    if (data && data->checkedIn == m_round && (!withStats || data->hasStats()))
        return data; // no file of the set changed since its stamps were found current
    // Two questions to the file system: the stamps of the set file and of the index tell whether
    // what we hold for the set is current. When the set file is to be read anyway, the read tells
    // its stamp.
    const auto folder = [&]() -> const FolderStamps & {
        if (!stamps)
            stamps.emplace(m_db.setsFolder());
        return *stamps;
    };
    const QString code = data ? data->code : item.toLower();
    std::shared_ptr<const IniFile> ini;
    std::optional<CardDatabase::SetFileLocation> where;
    if (withStats && (!data || !data->hasStats())) {
        CardDatabase::SetFileLocation read;
        ini = m_db.setFile(code, &read, false);
        if (ini)
            where = read;
    } else {
        if (data) {
            if (const auto stamp = folder().of(data->fileName))
                where = CardDatabase::SetFileLocation{data->path, *stamp};
        }
        if (!where) // a set new to us, or its file renamed
            where = m_db.locateSetFile(code);
    }
    if (!where || (data && (data->path != where->path || data->stamp != where->stamp ||
                            folder().of(data->indexName) != data->indexStamp))) {
        m_sets.remove(item);
        data.reset();
    }
    if (!where) {
        end = SearchEnd::MissingSetFile;
        return nullptr;
    }
    if (!data) {
        m_servedFromHeld = false;
        auto fresh = std::make_shared<SetData>();
        fresh->code = code;
        fresh->path = where->path;
        fresh->fileName = QFile::encodeName(QFileInfo(where->path).fileName());
        fresh->indexName = QFile::encodeName(QFileInfo(m_db.indexFilePath(code)).fileName());
        fresh->shown = item.toUpper();
        fresh->stamp = where->stamp;
        fresh->text = indexText(code, fresh->indexStamp);
        const QStringView text(fresh->text);
        CardDatabase::forEachIndexLine(text, [&](qsizetype begin, qsizetype lineEnd) {
            const QStringView name = trimBlanksView(text.sliced(begin, lineEnd - begin));
            if (!name.isEmpty())
                fresh->names.append({name.data() - text.data(), name.size()});
        });
        if (fresh->names.isEmpty()) {
            end = SearchEnd::EmptyIndex;
            return nullptr;
        }
        data = fresh;
        m_sets.insert(item, data);
    }
    if (withStats && !data->hasStats()) {
        if (!ini)
            ini = m_db.setFile(code, nullptr, false);
        if (!ini) {
            m_sets.remove(item);
            end = SearchEnd::MissingSetFile;
            return nullptr;
        }
        m_servedFromHeld = false;
        readStats(
            *ini, data->names.size(), [&data](qsizetype i) { return data->name(i); }, data->stats);
    }
    data->checkedIn = m_round;
    return data;
}

void CardSearch::readMissingStats() const
{
    // Below this many sets a second thread costs more than it saves.
    constexpr size_t MinSetsForTwoThreads = 8;
    struct Job {
        std::shared_ptr<SetData> data;
        QVector<CardStats> stats;
        bool read = false;
    };
    std::vector<Job> jobs;
    for (const std::shared_ptr<SetData> &data : m_sets) {
        if (!data->hasStats())
            jobs.push_back({data, {}, false});
    }
    if (jobs.size() < MinSetsForTwoThreads)
        return;
    // Each thread takes the next set, reads it into its own buffer and parses it; the sets' names
    // are only read meanwhile.
    std::atomic<size_t> next{0};
    const auto work = [&jobs, &next] {
        QByteArray buffer;
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < jobs.size();) {
            Job &job = jobs[i];
            if (!readFileInto(job.data->path, buffer))
                continue;
            const IniFile ini = IniFile::fromBytes(buffer);
            const SetData &data = *job.data;
            readStats(
                ini, data.names.size(), [&data](qsizetype k) { return data.name(k); }, job.stats);
            job.read = true;
        }
    };
    std::thread second(work);
    work();
    second.join();
    // A file changed since its names were read is found by prepare(), which drops the set and
    // reads it again; the stats taken here go with it.
    for (Job &job : jobs) {
        if (job.read)
            job.data->stats = std::move(job.stats);
    }
}

SearchEnd CardSearch::run(const QString &choice, const QStringList &setItems,
                          SearchFilters &filters, SearchResultsModel &results)
{
    filters = filters.trimmed();
    Criteria criteria(filters);
    SearchEnd end = SearchEnd::Done;
    const bool all = choice == SearchText::All;
    takeChanges();
    m_servedFromHeld = true;
    // A search of every set that needs stats reads the missing ones ahead, two at a time.
    if (all && criteria.needsStats())
        readMissingStats();
    std::optional<FolderStamps> stamps;
    for (const QString &item : setItems) {
        if (!all && item != choice)
            continue;
        const std::shared_ptr<SetData> set = prepare(item, criteria.needsStats(), stamps, end);
        if (!set)
            break;
        if (criteria.filtersNames() && set->starts.size() != set->names.size())
            set->makeLowerNames();
        // The rows show the names where the set keeps them, and keep the set for as long.
        int source = -1;
        criteria.forEachNameAccepted(
            set->names.size(), set->lowerNames, set->starts, [&](qsizetype i) {
                if (criteria.needsStats() && !criteria.statsAccepted(set->stats[i]))
                    return;
                if (source < 0)
                    source = results.addSource(set->shown, set);
                results.appendResult(source, set->name(i));
            });
    }
    if (criteria.numbersEmptied())
        emptyNumbers(filters);
    return end;
}

} // namespace tavlora
