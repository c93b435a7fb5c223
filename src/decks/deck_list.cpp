/*
 * Keeps the deck editor's list of entries (main part, one "-SIDE DECK-" marker, side deck) and the
 * counts and labels derived from it. The free functions check and split the "count set name" text
 * of one entry; entryFault is the single test that hasDeckEntryForm, both readers and
 * ComputeDeckAmount rely on, so the readers can assume a count and two blanks once it passes.
 * Every edit goes through setEntries, setEntry, insertEntry or removeEntry, which keep exactly one
 * marker and emit entriesChanged; counts are only refreshed by ComputeDeckAmount, which LoadDeck
 * and deleteCopy call after their edits. Files are read and written as CR LF lines whose first
 * blanks are "|".
 */
#include "deck_list.h"

#include "base/error_report.h"
#include "base/notifier.h"
#include "base/settings.h"
#include "cards/card_database.h"
#include "decks/deck_services.h"
#include "textio/file_util.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tavlora {

namespace {

// The settings key shared by setCurrentDeckPath and restoreLastDeck, so a saved or loaded path is
// the one reopened next time.
const QString LastDeckKey = QStringLiteral("lastdeck");

// Why an entry lacks the deck-entry form, as the run-time error a count or split would raise.
std::optional<RuntimeError> entryFault(const QString &entry)
{
    // The first blank must have at least one character before it and be followed by a second
    // blank: "3 LOB" fails with InvalidCall, "x3 LOB A" with TypeMismatch, "40000 LOB A" with
    // Overflow.
    const qsizetype first = entry.indexOf(u' ');
    if (first <= 0 || entry.indexOf(u' ', first + 1) < 0)
        return RuntimeErrors::InvalidCall;
    const QString count = entry.left(first);
    for (const QChar c : count) {
        if (c < u'0' || c > u'9')
            return RuntimeErrors::TypeMismatch;
    }
    // The characters are already known to be digits here, so deckEntryCount can only fail by
    // exceeding 16 bits.
    if (!deckEntryCount(count))
        return RuntimeErrors::Overflow;
    return std::nullopt;
}

} // namespace

// Builds the value digit by digit and gives up as soon as it passes 32767, so "32768" fails on its
// last digit and "007" reads as 7; empty text is no count.
std::optional<qint16> deckEntryCount(const QString &countText)
{
    if (countText.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : countText) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Checking inside the loop keeps the int from overflowing on a long run of digits.
        if (value > 32767)
            return std::nullopt;
    }
    return qint16(value);
}

bool hasDeckEntryForm(const QString &entry)
{
    return !entryFault(entry).has_value();
}

// With "3 LOB Storm Wolf" the blanks sit at 1 and 5, giving count "3", set "LOB" and name "Storm
// Wolf".
std::optional<DeckEntryParts> readEntryByBlanks(const QString &entry)
{
    if (!hasDeckEntryForm(entry))
        return std::nullopt;
    const qsizetype first = entry.indexOf(u' ');
    const qsizetype second = entry.indexOf(u' ', first + 1);
    // The set code always starts at the third character, whatever the width of the count before
    // the first blank.
    return DeckEntryParts{entry.left(first), trimBlanks(entry.mid(2, second - 2)),
                          trimBlanks(entry.mid(second + 1))};
}

std::optional<DeckEntryParts> readEntryByPosition(const QString &entry)
{
    if (!hasDeckEntryForm(entry))
        return std::nullopt;
    // For "3 LOB Storm Wolf" this gives "3", "LOB" and "Storm Wolf"; the set code is always three
    // characters wide.
    return DeckEntryParts{entry.left(entry.indexOf(u' ')), entry.mid(2, 3), entry.mid(6)};
}

DeckList::DeckList(QObject *parent)
    : QObject(parent)
{}

void DeckList::setEntries(const QStringList &entries)
{
    // Exactly one marker: a missing one goes to the end, a second one is dropped.
    m_entries.clear();
    bool marker = false;
    for (const QString &e : entries) {
        // Only an exact match counts as the marker here; LoadDeck turns other letter cases into
        // this exact text first.
        if (e == SideDeckMarker) {
            if (marker)
                continue;
            marker = true;
        }
        m_entries.append(e);
    }
    if (!marker)
        m_entries.append(SideDeckMarker);
    // One signal after the whole list is rebuilt, so the list box redraws once.
    emit entriesChanged();
}

void DeckList::setEntry(qsizetype index, const QString &text)
{
    // Refusing the marker as new text, and refusing to overwrite the marker, keeps exactly one
    // marker in the list.
    if (index < 0 || index >= m_entries.size() || isMarker(index) || text == SideDeckMarker)
        return;
    m_entries[index] = text;
    emit entriesChanged();
}

void DeckList::insertEntry(qsizetype index, const QString &text)
{
    if (text == SideDeckMarker)
        return;
    // An index below 0 inserts at the front and one past the end appends, so any index is
    // accepted; only the marker text is refused.
    m_entries.insert(std::clamp<qsizetype>(index, 0, m_entries.size()), text);
    emit entriesChanged();
}

void DeckList::removeEntry(qsizetype index)
{
    // The marker cannot be removed, so the list never loses it.
    if (index < 0 || index >= m_entries.size() || isMarker(index))
        return;
    m_entries.removeAt(index);
    emit entriesChanged();
}

int DeckList::FindSideDeck() const
{
    // indexOf gives -1 when no exact marker is found; that becomes 0.
    return int(std::max<qsizetype>(m_entries.indexOf(SideDeckMarker), 0));
}

bool DeckList::hasDeckEntries() const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [](const QString &e) { return e != SideDeckMarker; });
}

// The values are narrowed to 16 bits; ComputeDeckAmount only calls this after checking each total
// is at most 32767.
void DeckList::setCounts(int normal, int fusion, int side)
{
    NormalNum = qint16(normal);
    FusionNum = qint16(fusion);
    SideNum = qint16(side);
    deckLabel = QStringLiteral("Deck (%1)").arg(normal);
    fusionLabel = QStringLiteral("Fusion (%1)").arg(fusion);
    sideDeckLabel = QStringLiteral("SideDeck (%1)").arg(side);
    emit countsChanged();
}

bool DeckList::ComputeDeckAmount(const DeckServices &services)
{
    // Worked example: "2 A", "1 F" (a fusion card), marker, "1 F", "3 B" gives normal 2, fusion 2,
    // side 4, since the second F counts for both fusion and side.
    int normal = 0;
    int fusion = 0;
    int side = -1; // -1 until the marker is seen
    bool rewritten = false;
    std::optional<RuntimeError> failure;
    for (qsizetype i = 0; i < m_entries.size() && !failure; ++i) {
        // A reference, so the count rewrite below changes the stored entry itself.
        QString &entry = m_entries[i];
        if (entry.compare(SideDeckMarker, Qt::CaseInsensitive) == 0) {
            side = 0;
            continue;
        }
        // Only the first character is looked at: "5 LOB X" becomes "3 LOB X", while "12 LOB X"
        // starts with 1 and stays as it is.
        if (!entry.isEmpty() && entry[0] > u'3' && entry[0] <= u'9') {
            entry = u'3' + entry.mid(1);
            rewritten = true;
        }
        // The form is checked before reading, so the two dereferences below always find a value.
        failure = entryFault(entry);
        if (failure)
            break;
        const DeckEntryParts parts = *readEntryByPosition(entry);
        const int count = *deckEntryCount(parts.count);
        if (services.cards.LoadCardInfo(parts.set, parts.name, true).fromFusion) {
            fusion += count;
            if (side >= 0)
                side += count;
        } else if (side >= 0) {
            side += count;
        } else {
            normal += count;
        }
        // The counts are 16-bit numbers.
        if (normal > 32767 || fusion > 32767 || side > 32767)
            failure = RuntimeErrors::Overflow;
    }
    // Emitted even when a later entry failed, so the list box shows the entries already rewritten.
    if (rewritten)
        emit entriesChanged();
    if (failure) {
        services.errors.ReportError(QStringLiteral("ComputerDeckAmount"), *failure);
        return false;
    }
    // side stays -1 when no marker was seen; it is shown as 0.
    setCounts(normal, fusion, std::max(side, 0));
    return true;
}

DeckList::LoadResult DeckList::LoadDeck(const DeckServices &services, const QString &path)
{
    if (path.isEmpty())
        return LoadResult::NoFile;
    // QDir::filePath leaves an absolute path as it is and joins a relative one to the program
    // folder.
    const QString file = QDir(services.programDir).filePath(path);
    if (!FileExists(file))
        return LoadResult::NoFile;
    // A deck is a few kilobytes; a huge file is not read into memory at all.
    const QString text = QFileInfo(file).size() > MaxFileSize ? QString() : ReadTextFile(file);
    if (text.isEmpty()) {
        services.notifier.ShowMessage(QStringLiteral("Invalid Deck File"));
        return LoadResult::Invalid;
    }

    // Lines end in CR LF; bare LF and CR are taken as line ends too. Pieces that are empty once
    // trimmed are skipped, and the marker is recognised after trimming and in any letter case,
    // so the list keeps exactly one marker (setEntries drops a second one).
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    QStringList entries;
    // SkipEmptyParts drops the empty pieces a blank line or the text's final line end would leave.
    for (const QString &piece : normalized.split(u'\n', Qt::SkipEmptyParts)) {
        QString entry = piece;
        // Turns the "|" separators written by deckFileText back into blanks: "3|LOB|Storm Wolf"
        // reads as "3 LOB Storm Wolf".
        entry.replace(u'|', u' ');
        entry = trimBlanks(entry);
        if (entry.isEmpty())
            continue;
        if (entry.compare(SideDeckMarker, Qt::CaseInsensitive) == 0)
            entry = SideDeckMarker;
        entries.append(entry);
    }
    // setEntries adds the marker at the end when the file had none.
    setEntries(entries);
    // The result is not used: a malformed entry is reported through ReportError, the counts keep
    // their old values, and the load still counts as Loaded.
    ComputeDeckAmount(services);
    return LoadResult::Loaded;
}

QString DeckList::deckFileText(const QStringList &entries)
{
    // When the marker is the last entry the side deck is empty, and the marker is left out of the
    // file.
    const bool sideDeckEmpty = !entries.isEmpty() && entries.back() == SideDeckMarker;
    QStringList lines;
    for (const QString &raw : entries) {
        if (raw == SideDeckMarker) {
            if (sideDeckEmpty)
                break;
            lines.append(raw);
            continue;
        }
        QString line = trimBlanks(raw);
        if (line.isEmpty())
            continue;
        // The first k blanks become "|", k being the position of the first blank: the two
        // separators for the one-digit counts the editor makes.
        const qsizetype k = line.indexOf(u' ') + 1;
        // Worked example: "3 LOB Storm Wolf" has its first blank at 1, so k is 2 and it becomes
        // "3|LOB|Storm Wolf"; an entry without a blank gives k of 0 and is written as it stands.
        qsizetype replaced = 0;
        for (qsizetype i = 0; i < line.size() && replaced < k; ++i) {
            if (line[i] == u' ') {
                line[i] = u'|';
                ++replaced;
            }
        }
        lines.append(line);
    }
    // Lines are joined with CR LF, which LoadDeck splits on again.
    return lines.join(QStringLiteral("\r\n"));
}

bool DeckList::saveDeck(const DeckServices &services, const QString &path)
{
    if (path.isEmpty())
        return false;
    if (!WriteTextFile(deckFileText(m_entries), QDir(services.programDir).filePath(path))) {
        services.errors.ReportError(QStringLiteral("SaveDeck"), RuntimeErrors::FileAccess);
        return false;
    }
    // The path is remembered only after a successful write.
    setCurrentDeckPath(services, path);
    return true;
}

void DeckList::setCurrentDeckPath(const DeckServices &services, const QString &path)
{
    CurrentDeckPath = path;
    services.settings.WriteSetting(LastDeckKey, path);
}

DeckList::LoadResult DeckList::restoreLastDeck(const DeckServices &services)
{
    CurrentDeckPath = services.settings.ReadSetting(LastDeckKey);
    // Resetting first means a NoFile or Invalid result leaves an empty deck rather than whatever
    // the list held before.
    setEntries({SideDeckMarker});
    return LoadDeck(services, CurrentDeckPath);
}

void DeckList::clearAll()
{
    setEntries({SideDeckMarker});
    // Set directly rather than through setCounts, which would write "SideDeck (0)" instead of
    // "Side Deck (0)".
    NormalNum = 0;
    FusionNum = 0;
    SideNum = 0;
    deckLabel = QStringLiteral("Deck (0)");
    fusionLabel = QStringLiteral("Fusion (0)");
    sideDeckLabel = QStringLiteral("Side Deck (0)");
    emit countsChanged();
}

bool DeckList::takeCopy(qsizetype index)
{
    // entry() uses QStringList::value, so an out-of-range index gives an empty string here instead
    // of failing; the range check follows.
    const QString current = entry(index);
    if (index < 0 || index >= size() || isMarker(index) || current.size() < 2)
        return false;
    const qsizetype blank = current.indexOf(u' ');
    const std::optional<qint16> count =
        blank > 0 ? deckEntryCount(current.left(blank)) : std::nullopt;
    // "3 LOB X" becomes "2 LOB X"; "1 LOB X", or an entry whose count cannot be read, is removed.
    if (count && *count > 1)
        setEntry(index, QString::number(*count - 1) + current.mid(blank));
    else
        removeEntry(index);
    return true;
}

bool DeckList::deleteCopy(const DeckServices &services, qsizetype index)
{
    // No recount when nothing was taken.
    if (!takeCopy(index))
        return false;
    ComputeDeckAmount(services);
    return true;
}

} // namespace tavlora
