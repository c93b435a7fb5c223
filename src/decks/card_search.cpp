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

#include <algorithm>
#include <array>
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

// What the type/icon and number filters look at in one card, prepared once: a repeated search
// compares numbers instead of reading texts. Type and icon are kept as the type/icon choice they
// equal without regard to case, since the filters compare them with nothing else.
struct CardStats {
    static constexpr qint8 NoChoice = -1;
    qint8 type = NoChoice;
    qint8 icon = NoChoice;
    bool effect = false;
    bool blank = true; // type, level and icon all empty
    std::optional<qint16> level;
    std::optional<qint16> atk;
    std::optional<qint16> def;

    // From the card's stats as LoadCardStats returns them.
    static CardStats of(const CardRecord &stats);
};

// The type/icon choice a field equals without regard to case, or NoChoice.
qint8 choiceOf(const QString &field)
{
    static const QStringList folded = [] {
        QStringList choices;
        for (const QString &choice : typeIconChoices())
            choices.append(choice.toCaseFolded());
        return choices;
    }();
    const QString text = field.toCaseFolded();
    for (qsizetype i = 1; i < folded.size(); ++i) {
        if (folded[i] == text)
            return qint8(i);
    }
    return CardStats::NoChoice;
}

CardStats CardStats::of(const CardRecord &stats)
{
    CardStats card;
    card.type = choiceOf(stats.type);
    card.icon = choiceOf(stats.icon);
    card.effect = stats.group.toCaseFolded().contains(u"effect");
    card.blank = stats.type.isEmpty() && stats.level.isEmpty() && stats.icon.isEmpty();
    card.level = wholeNumberOf(QStringView(stats.level));
    card.atk = wholeNumberOf(QStringView(stats.atk));
    card.def = wholeNumberOf(QStringView(stats.def));
    return card;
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
        : m_name(oneLine(filters.nameContains.toCaseFolded()))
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

    // Calls visit(i) for every name of a set that passes the name filter, in order. foldedNames
    // holds the case-folded names one after the other, each followed by a line break, and
    // starts where each begins: one scan of the set finds every match.
    template <typename Visit>
    void forEachNameAccepted(qsizetype count, const QString &foldedNames,
                             const QVector<qsizetype> &starts, Visit visit) const
    {
        if (m_name.isEmpty()) {
            for (qsizetype i = 0; i < count; ++i)
                visit(i);
            return;
        }
        qsizetype i = 0;
        for (qsizetype at = m_matcher.indexIn(foldedNames); at >= 0;) {
            // A filter holds no line break, so a match lies inside one name.
            i = std::upper_bound(starts.begin() + i, starts.end(), at) - starts.begin() - 1;
            visit(i);
            if (++i >= starts.size())
                break;
            at = m_matcher.indexIn(foldedNames, starts[i]);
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

} // namespace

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
    QString code;                        // case-folded
    QString path;                        // of the set file
    QByteArray fileName;                 // of the set file in the sets folder
    QByteArray indexName;                // of the index in the sets folder
    QString shown;                       // the set list's text upper-cased, as the grid shows it
    FileStamp stamp;                     // of the set file these were taken from
    QString text;                        // the card-name index
    std::optional<FileStamp> indexStamp; // of the index file read, if there was one
    QVector<Name> names;                 // into text: trimmed, none empty
    // The case-folded names, each followed by a line break, and where each begins; made by the
    // first search that filters by name, so a repeated one only scans them.
    QString foldedNames;
    QVector<qsizetype> starts;
    QVector<CardStats> stats; // one per name once a search needed them
    quint64 checkedIn = 0;    // the round in which the stamps were last found current

    QStringView name(qsizetype i) const
    {
        return QStringView(text).sliced(names[i].begin, names[i].size);
    }
    bool hasStats() const { return stats.size() == names.size(); }
    void makeFoldedNames();
};

void CardSearch::SetData::makeFoldedNames()
{
    starts.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        starts.append(foldedNames.size());
        // A name's own line breaks become blanks so it stays one line.
        foldedNames += oneLine(name(i).toString().toCaseFolded());
        foldedNames += u'\n';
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

void CardSearch::takeChanges()
{
    if (!m_watch) {
        m_watch = std::make_unique<FolderWatch>(m_db.setsFolder());
        ++m_round;
        return;
    }
    QSet<QString> changed;
    const bool known = m_watch->takeChanges([&changed](QByteArrayView name) {
        // A set's files are its code and an ending ("tst.ptcg", "tst.cnl"; a file being written
        // in their place has more after them).
        const auto dot = std::find(name.begin(), name.end(), '.');
        changed.insert(QString::fromLatin1(QByteArrayView(name.begin(), dot)).toCaseFolded());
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
    const QString code = data ? data->code : item.toCaseFolded();
    std::shared_ptr<const IniFile> ini;
    std::optional<CardDatabase::SetFileLocation> where;
    if (withStats && (!data || !data->hasStats())) {
        CardDatabase::SetFileLocation read;
        ini = m_db.setFile(code, &read);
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
            ini = m_db.setFile(code);
        if (!ini) {
            m_sets.remove(item);
            end = SearchEnd::MissingSetFile;
            return nullptr;
        }
        // The stats of each name as the card lookup reads them.
        data->stats.reserve(data->names.size());
        for (qsizetype i = 0; i < data->names.size(); ++i) {
            data->stats.append(
                CardStats::of(CardDatabase::cardStatsFrom(*ini, data->name(i).toString())));
        }
    }
    data->checkedIn = m_round;
    return data;
}

SearchEnd CardSearch::run(const QString &choice, const QStringList &setItems,
                          SearchFilters &filters, SearchResultsModel &results)
{
    filters = filters.trimmed();
    Criteria criteria(filters);
    SearchEnd end = SearchEnd::Done;
    const bool all = choice == SearchText::All;
    takeChanges();
    std::optional<FolderStamps> stamps;
    for (const QString &item : setItems) {
        if (!all && item != choice)
            continue;
        const std::shared_ptr<SetData> set = prepare(item, criteria.needsStats(), stamps, end);
        if (!set)
            break;
        if (criteria.filtersNames() && set->starts.size() != set->names.size())
            set->makeFoldedNames();
        // The rows show the names where the set keeps them, and keep the set for as long.
        int source = -1;
        criteria.forEachNameAccepted(
            set->names.size(), set->foldedNames, set->starts, [&](qsizetype i) {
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
