#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavlora {

struct DeckServices;

// The two halves of the deck list, split by the marker "-SIDE DECK-".
enum class DeckSide { Main, Side };

// A deck entry ("2 Lob Storm Wolf": count, blank, set code, blank, card name) taken apart.
struct DeckEntryParts {
    QString count;
    QString set;
    QString name;
    bool operator==(const DeckEntryParts &) const = default;
};

// The count of a deck entry as a number: one or more digits 0-9 that fit a 16-bit number.
// Signs, fractions and anything else are not counts.
std::optional<qint16> deckEntryCount(const QString &countText);

// True when the entry has the deck-entry form: a count (see deckEntryCount) before the first
// blank and a second blank after it. Only hand-edited files hold entries without it.
bool hasDeckEntryForm(const QString &entry);

// Reading by blanks: count = text before the first blank, set code = text from the third
// character up to the second blank, trimmed, name = text after the second blank, trimmed.
// Used for taking a deck into play and for showing a deck entry's card. nullopt without the
// deck-entry form.
std::optional<DeckEntryParts> readEntryByBlanks(const QString &entry);

// Reading by fixed positions: count = text before the first blank, set code = characters 3 to
// 5, name = text from character 7 on. Used for counting and for the editor's add and move
// operations. A count of two digits shifts the set code and name; such entries are read as they
// stand. nullopt without the deck-entry form.
std::optional<DeckEntryParts> readEntryByPosition(const QString &entry);

// The deck editor's deck list (its list box List1): the main part's entries, the marker
// "-SIDE DECK-", the side deck's entries. It always holds exactly one marker. Keeps the deck
// counts, the three count labels and the current deck path beside it.
//
// Procedures that need the program (card lookups, messages, settings, error reports) take the
// DeckServices; the list itself holds no reference to them.
class DeckList : public QObject {
    Q_OBJECT
public:
    static inline const QString SideDeckMarker = QStringLiteral("-SIDE DECK-");
    // A deck file above this size is no deck; it is refused like an empty one.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    explicit DeckList(QObject *parent = nullptr);

    // ---- The entries, in list-box order ----
    const QStringList &entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    QString entry(qsizetype index) const { return m_entries.value(index); }
    bool isMarker(qsizetype index) const { return entry(index) == SideDeckMarker; }
    // Plain edits; none of them recounts (call ComputeDeckAmount after a change).
    // Replaces every entry; a missing marker is added at the end, a second one dropped.
    void setEntries(const QStringList &entries);
    // Out-of-range indexes and the marker are left alone, and no second marker is added.
    void setEntry(qsizetype index, const QString &text);
    void insertEntry(qsizetype index, const QString &text);
    void removeEntry(qsizetype index);

    // Index of the first entry equal to "-SIDE DECK-" (exact comparison); 0 when there is none.
    int FindSideDeck() const;
    // The side an entry lies on: before the marker is the main part.
    DeckSide sideOf(qsizetype index) const
    {
        return index < FindSideDeck() ? DeckSide::Main : DeckSide::Side;
    }
    // True when the list holds a deck entry besides the marker.
    bool hasDeckEntries() const;

    // ---- Counts ----
    // Copies in the main part that are not fusion cards, fusion copies anywhere, copies in the
    // side deck (fusion cards included). Set by ComputeDeckAmount.
    qint16 NormalNum = 0;
    qint16 FusionNum = 0;
    qint16 SideNum = 0;
    // The texts of the count labels Label1, Label5 and Label6.
    QString deckLabel = QStringLiteral("Deck (0)");
    QString fusionLabel = QStringLiteral("Fusion (0)");
    QString sideDeckLabel = QStringLiteral("Side Deck (0)");

    // Recounts the list and writes the three labels; an entry whose count begins with a digit
    // above 3 is rewritten with the count 3 first. An entry without the deck-entry form (or
    // counts too large for 16 bits) is reported through ReportError as "ComputerDeckAmount";
    // the counts and labels then keep their previous values and false is returned.
    bool ComputeDeckAmount(const DeckServices &services);

    // ---- Files ----
    // Path of the deck file last loaded into or saved by the editor; kept in the setting
    // "lastdeck" as well.
    QString CurrentDeckPath;

    enum class LoadResult {
        NoFile,  // empty path or no such file: nothing happens
        Invalid, // empty, unreadable or oversized file: "Invalid Deck File" shown, list unchanged
        Loaded,  // the list now holds the file's entries and is counted
    };
    // Reads a deck file into the list (a relative path is taken from the program folder) and
    // counts it. Does not change CurrentDeckPath.
    LoadResult LoadDeck(const DeckServices &services, const QString &path);
    // Writes the list as a deck file, replacing the file atomically: a failed write keeps the old
    // file, reports the failure through ReportError and returns false. On success the path
    // becomes CurrentDeckPath and "lastdeck".
    bool saveDeck(const DeckServices &services, const QString &path);
    // The deck file's text for these entries, without the final CR LF that the writer adds.
    static QString deckFileText(const QStringList &entries);

    // Sets CurrentDeckPath and writes it to the setting "lastdeck" ("Load Deck" does this after
    // LoadDeck).
    void setCurrentDeckPath(const DeckServices &services, const QString &path);
    // The editor's opening: CurrentDeckPath from "lastdeck", the list reset to the marker alone,
    // then LoadDeck of that path.
    LoadResult restoreLastDeck(const DeckServices &services);

    // ---- Editing (the copy-limited add and move are in decks/legality.h) ----
    // "Clear All" after the user said Yes: only the marker stays, the counts become 0 and the
    // labels read "Deck (0)", "Fusion (0)" and "Side Deck (0)".
    void clearAll();
    // Takes one copy from the entry: the count is lowered by one, or the entry removed at count 1
    // (an entry without a count is removed too). The marker and entries shorter than two
    // characters are left alone and false is returned. Does not recount.
    bool takeCopy(qsizetype index);
    // "Delete -->": takeCopy, then ComputeDeckAmount.
    bool deleteCopy(const DeckServices &services, qsizetype index);

signals:
    // The entries changed: the list box shows entries() again.
    void entriesChanged();
    // The counts and labels changed.
    void countsChanged();

private:
    void setCounts(int normal, int fusion, int side);

    QStringList m_entries{SideDeckMarker};
};

} // namespace tavlora
