#pragma once

#include "textio/file_util.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

namespace tavlora {

class CardDatabase;
class FolderWatch;
class IniFile;
class SearchResultsModel;
struct CardRecord;

namespace SearchText {
inline const QString All = QStringLiteral("All");
inline const QString Searching = QStringLiteral("Searching...Please Wait");
inline const QString MissingSetFile =
    QStringLiteral("I cannot find the right set file, make sure im in the right spot!");
// "Search Done!" and the time the search took.
QString done(qint64 milliseconds);
} // namespace SearchText

// The type/icon list, its empty item first, and the operator lists, in the order shown.
const QStringList &typeIconChoices();
const QStringList &comparisonChoices();

// A set code as the set list shows it: first letter upper-cased.
QString setItemText(const QString &code);

// What the filter controls hold. The search reads them at every name, and a "Trap"-like type
// choice empties the three number boxes as it goes, so the search works on its own copy and the
// editor shows that copy's boxes afterwards.
struct SearchFilters {
    QString nameContains;
    QString typeIcon;
    QString level;
    QString atk;
    QString def;
    // "<=", ">=", "=", or empty for no selection
    QString levelOp = QStringLiteral("<=");
    QString atkOp = QStringLiteral("<=");
    QString defOp = QStringLiteral("<=");

    // Every text trimmed of blanks, as the search reads it.
    SearchFilters trimmed() const;
    bool numbersEmpty() const { return level.isEmpty() && atk.isEmpty() && def.isEmpty(); }
};

// False for the type/icon choices that empty the number boxes as soon as they are chosen: all
// but "Monster", the six attributes, "Ritual" and "Effect" (the empty item empties them too).
bool typeIconKeepsNumbers(const QString &typeIcon);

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

    // The plain reading, from the card's stats as LoadCardStats returns them.
    static CardStats of(const CardRecord &stats);
    friend bool operator==(const CardStats &, const CardStats &) = default;
};

// How a search ended.
enum class SearchEnd {
    Done,           // every set taken was searched
    MissingSetFile, // a set file in the list no longer exists
    EmptyIndex,     // a set's card-name index holds no name
};

// The search over the sets of the set list. Card names come from each set's card-name index,
// built on first need; card stats from the database's parsed set file. Both are kept per set,
// prepared for filtering, until the set file or the index file changes (by its stamp: made,
// removed, replaced or rewritten in place). A repeated search reads nothing, and asks the file
// system only about the sets whose files a watch on the sets folder saw change; it asks for both
// stamps of every set where the watch cannot tell, and until the watch is set up, by the search
// after one that read nothing (a search object that only ever reads, the benchmarks' cold one,
// would pay for a watch and gain nothing). A search with only a name filter reads no set file.
class CardSearch {
public:
    explicit CardSearch(const CardDatabase &db);
    ~CardSearch();

    // Searches the sets whose list text equals choice, or every set for "All"; setItems are the
    // set list's items after "All". Accepted cards are appended to results, which must be
    // filling. filters is read (trimmed) and may have its number boxes emptied.
    SearchEnd run(const QString &choice, const QStringList &setItems, SearchFilters &filters,
                  SearchResultsModel &results);

    // The stats of count names of a set file, in order, into stats. A file whose section headers
    // are exactly those names in that order is read from start to end straight from its bytes
    // (true); any other through LoadCardStats' lookups by name (false).
    static bool readStats(const IniFile &ini, qsizetype count,
                          const std::function<QStringView(qsizetype)> &name,
                          QVector<CardStats> &stats);

private:
    struct SetData;
    // The set's names (and stats when asked for), or null with the reason the search ends.
    // stamps are those of the sets folder, opened on first need.
    std::shared_ptr<SetData> prepare(const QString &item, bool withStats,
                                     std::optional<FolderStamps> &stamps, SearchEnd &end);
    // Reads and parses, on two threads, the set files of the held sets that have no stats yet.
    // prepare() then checks the sets' stamps as for any held set, so stats of a file that changed
    // since its names were read are dropped with the set.
    void readMissingStats() const;
    // Marks the sets whose files changed since the last search as to be checked: all of them
    // when the watch cannot tell which or there is no watch yet.
    void takeChanges();
    // The text of the set's card-name index, built first when missing, and the stamp of the
    // index file it was read from (nothing when it could not be written and was built in memory).
    QString indexText(const QString &code, std::optional<FileStamp> &stamp) const;

    const CardDatabase &m_db;
    QHash<QString, std::shared_ptr<SetData>> m_sets; // by set list text
    std::unique_ptr<FolderWatch> m_watch;            // on the sets folder
    bool m_servedFromHeld = false; // the last search read no set file and no index
    // A set checked in this round is current unless the watch named one of its files since; a
    // new round starts whenever the watch could not tell what changed. Never 0.
    quint64 m_round = 1;
};

} // namespace tavlora
