#pragma once

#include "textio/file_util.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

namespace tavlora {

class CardDatabase;
class FolderWatch;
class SearchResultsModel;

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
// stamps of every set where the watch cannot tell, and in the first search. A search with only a
// name filter reads no set file.
class CardSearch {
public:
    explicit CardSearch(const CardDatabase &db);
    ~CardSearch();

    // Searches the sets whose list text equals choice, or every set for "All"; setItems are the
    // set list's items after "All". Accepted cards are appended to results, which must be
    // filling. filters is read (trimmed) and may have its number boxes emptied.
    SearchEnd run(const QString &choice, const QStringList &setItems, SearchFilters &filters,
                  SearchResultsModel &results);

private:
    struct SetData;
    // The set's names (and stats when asked for), or null with the reason the search ends.
    // stamps are those of the sets folder, opened on first need.
    std::shared_ptr<SetData> prepare(const QString &item, bool withStats,
                                     std::optional<FolderStamps> &stamps, SearchEnd &end);
    // Marks the sets whose files changed since the last search as to be checked: all of them
    // when the watch cannot tell which or has just been set up.
    void takeChanges();
    // The text of the set's card-name index, built first when missing, and the stamp of the
    // index file it was read from (nothing when it could not be written and was built in memory).
    QString indexText(const QString &code, std::optional<FileStamp> &stamp) const;

    const CardDatabase &m_db;
    QHash<QString, std::shared_ptr<SetData>> m_sets; // by set list text
    std::unique_ptr<FolderWatch> m_watch;            // on the sets folder
    // A set checked in this round is current unless the watch named one of its files since; a
    // new round starts whenever the watch could not tell what changed. Never 0.
    quint64 m_round = 1;
};

} // namespace tavlora
