#include "table_apply.h"

#include "base/random_source.h"
#include "cards/card_database.h"
#include "table/card_image.h"
#include "table/table_state.h"
#include "textio/file_util.h"

#include <algorithm>
#include <optional>

namespace tavlora {

namespace {

// A card that lands exactly on another is moved to a random point of this lattice.
constexpr int StaggerStep = 500;
constexpr int StaggerSteps = 5;
// The count is 16-bit on both tables.
constexpr int MaxCounters = 32767;
// Longer names and set codes than any card has are no card.
constexpr qsizetype MaxNameLength = 120;
constexpr qsizetype MaxSetLength = 16;

// A number's controls are made only for a change that passed its checks, so a refused message
// changes nothing.
bool open(TableModel &model, int n)
{
    return model.table.EnsureTableSlot(n);
}

const CardRecord &entryOf(const TableModel &model, int n)
{
    return model.table.TableCards()[n];
}

// The counters as they show: the caption names the count asked for (a count taken below none
// says so), the stored count stays within 0..MaxCounters and the caption shows only above none.
void setCounters(TableModel &model, int n, int shown)
{
    const qint16 stored = qint16(std::clamp(shown, 0, MaxCounters));
    model.table.TableCards().modify(n, [stored](CardRecord &c) { c.counters = stored; });
    model.table.updateSlot(n, [shown, stored](TableSlot &s) {
        s.counterCaption = QStringLiteral("Counters: ") + QString::number(shown);
        s.counterVisible = stored > 0;
    });
}

} // namespace

bool canLieOnTable(const CardRecord &card)
{
    // Number 0 names the template controls, never a card.
    return !card.name.isEmpty() && card.tableNo >= 1 && card.tableNo <= TableGeometry::MaxTableNo;
}

bool isCardName(const QString &name, const QString &set)
{
    return !name.isEmpty() && name.size() <= MaxNameLength && IsPlainText(name) &&
           set.size() <= MaxSetLength && CardDatabase::isValidSetCode(set);
}

CardRecord namedCard(const QString &name, const QString &set)
{
    CardRecord card;
    const bool placeholder = name == CardNames::Back && set == CardNames::Extras;
    if (placeholder || isCardName(name, set)) {
        card.name = name;
        card.set = set;
    } else {
        card.name = CardNames::Bad;
    }
    return card;
}

void assignZone(TableModel &model, int n)
{
    TableState &table = model.table;
    if (n < 1 || n > TableGeometry::MaxTableNo)
        return;
    const QString type = table.TableCards()[n].type.toLower();
    const bool client = model.clientSide;
    const bool magicOrTrap = type == QStringLiteral("magic") || type == QStringLiteral("trap");
    int row = magicOrTrap ? (client ? 0 : 3) : (client ? 1 : 2);
    std::optional<int> column;
    if (type == QStringLiteral("field")) {
        row = client ? 1 : 2;
        column = client ? 6 : 0;
    } else {
        for (int c = TableGeometry::FirstZoneColumn; c <= TableGeometry::LastZoneColumn; ++c) {
            if (table.ZoneGrid(row, c) < 1) {
                column = c;
                table.setZoneGrid(row, c, qint16(n));
                break;
            }
        }
    }
    table.TableCards().modify(n, [&](CardRecord &entry) {
        entry.row = qint16(row);
        if (column)
            entry.column = qint16(*column);
    });
}

void placeInZone(TableModel &model, int n)
{
    TableState &table = model.table;
    if (!table.ControlExists(n) || !table.TableCards().contains(n))
        return;
    const CardRecord &entry = table.TableCards()[n];
    QPoint place = table.slot(n).rect.topLeft();
    // A row or column from outside the grid leaves that coordinate where it is.
    if (entry.row >= 0 && entry.row < TableGeometry::Rows)
        place.setY(TableGeometry::RowTop[size_t(entry.row)]);
    if (entry.column >= 0 && entry.column < TableGeometry::Columns)
        place.setX(TableGeometry::ColumnLeft[size_t(entry.column)]);
    for (int i = 0; i <= TableGeometry::MaxTableNo; ++i) {
        if (i == n || !table.ControlExists(i) || table.slot(i).rect.topLeft() != place)
            continue;
        // Two separate draws, the top first.
        place.setY(StaggerStep * RandomBetween(model.random, 1, StaggerSteps));
        place.setX(StaggerStep * RandomBetween(model.random, 1, StaggerSteps));
    }
    table.updateSlot(n, [place](TableSlot &s) { s.rect.moveTopLeft(place); });
}

bool applyPutDown(TableModel &model, CardRecord card, Origin origin)
{
    TableState &table = model.table;
    const int n = card.tableNo;
    if (!canLieOnTable(card) || !table.EnsureTableSlot(n))
        return false;
    // The caption's name for a mirror: the opponent's, until its face is told.
    QString shownName;
    if (origin == Origin::Opponent) {
        if (card.name == CardNames::Back)
            card.name = CardNames::FaceDown;
        shownName = card.name;
        card = model.cards.LoadCardInfo(card.set, shownName, false);
        card.tableNo = qint16(n);
    } else {
        // Counters stay with the table: a card back from the hand or the graveyard has none,
        // as its mirror, which starts at none, shows.
        card.controlled = true;
        card.counters = 0;
    }
    table.TableCards().set(n, card);
    if (!table.slot(n).visible)
        table.updateSlot(n, [](TableSlot &s) { s.rect.moveTopLeft(NewCardPlace); });
    if (origin == Origin::Own)
        assignZone(model, n);
    if (card.horizontal)
        table.updateSlot(n, [](TableSlot &s) { s.rect.setSize(s.rect.size().transposed()); });
    placeInZone(model, n);
    showLandedCard(table, model.programDir, n, shownName);
    return true;
}

bool applyPutDown(TableModel &model, const wire::PutDown &m)
{
    if (m.name.isEmpty())
        return false;
    CardRecord card = namedCard(m.name, m.set);
    card.tableNo = qint16(m.tableNo);
    return applyPutDown(model, card, Origin::Opponent);
}

bool applyFace(TableModel &model, const wire::Face &m, Origin origin)
{
    const int n = m.tableNo;
    if (!open(model, n) || (origin == Origin::Opponent && entryOf(model, n).controlled))
        return false;
    // A card put down and then told its face mostly has that face already: its picture stays.
    const bool turned = entryOf(model, n).faceDown != m.faceDown;
    model.table.TableCards().modify(n, [&](CardRecord &c) { c.faceDown = m.faceDown; });
    refreshSlotLook(model.table, model.programDir, n,
                    turned || model.table.slot(n).picture.isNull());
    return true;
}

bool applySide(TableModel &model, const wire::Side &m)
{
    const int n = m.tableNo;
    if (!open(model, n))
        return false;
    model.table.TableCards().modify(n, [&](CardRecord &c) { c.horizontal = m.horizontal; });
    const QSize upright(TableGeometry::CardWidth, TableGeometry::CardHeight);
    model.table.updateSlot(
        n, [&](TableSlot &s) { s.rect.setSize(m.horizontal ? upright.transposed() : upright); });
    refreshSlotLook(model.table, model.programDir, n);
    return true;
}

bool applyPlace(TableModel &model, const wire::Place &m)
{
    const int n = m.tableNo;
    if (!open(model, n))
        return false;
    const QPoint place(int(m.left), int(m.top));
    model.table.updateSlot(n, [&](TableSlot &s) { s.rect.moveTopLeft(place); });
    model.table.bringToFront(n);
    return true;
}

bool applyZone(TableModel &model, const wire::ZoneCell &m)
{
    TableState &table = model.table;
    const int n = m.tableNo;
    const int row = m.row;
    const int column = m.column;
    // A number with no card on the table holds no cell (a duellist may describe every number to
    // a new watcher, the unused ones too).
    if (row < 0 || row >= TableGeometry::Rows || column < 0 || column >= TableGeometry::Columns ||
        !table.ControlExists(n) || !table.slot(n).visible)
        return false;
    // The card holds one cell at most: the one it leaves (a change of control moves it to the
    // other side) is free again. Only the owner's normal zones are marked, and only free ones,
    // as its own zone choice does: a field card or a sixth monster marks nothing there either.
    for (int r = 0; r < TableGeometry::Rows; ++r)
        for (int c = 0; c < TableGeometry::Columns; ++c)
            if (table.ZoneGrid(r, c) == n && (r != row || c != column))
                table.setZoneGrid(r, c, -1);
    if (column >= TableGeometry::FirstZoneColumn && column <= TableGeometry::LastZoneColumn &&
        table.ZoneGrid(row, column) < 1)
        table.setZoneGrid(row, column, qint16(n));
    // The zone alone: the owner's "mv~" says where the card lies. Placing it here again would
    // stagger an overlapping card with this side's own dice, and move a card whose new
    // controller only took its zone and left it where it was.
    table.TableCards().modify(n, [&](CardRecord &c) {
        c.row = qint16(row);
        c.column = qint16(column);
    });
    return true;
}

bool applyRemoveCard(TableModel &model, const wire::RemoveCard &m)
{
    const int n = m.tableNo;
    if (!open(model, n) || entryOf(model, n).controlled)
        return false;
    FreeZone(model.table, n);
    model.table.TableCards().modify(n, [](CardRecord &c) { c.counters = 0; });
    model.table.UnloadTableCard(n);
    return true;
}

bool applyAddCounter(TableModel &model, const wire::AddCounter &m)
{
    const int n = m.tableNo;
    if (!open(model, n))
        return false;
    // At the largest count the caption stays too.
    setCounters(model, n, std::min(entryOf(model, n).counters + 1, MaxCounters));
    model.table.bringToFront(n);
    return true;
}

bool applyRemoveCounter(TableModel &model, const wire::RemoveCounter &m)
{
    const int n = m.tableNo;
    if (!open(model, n))
        return false;
    setCounters(model, n, entryOf(model, n).counters - 1);
    return true;
}

void FreeZone(TableState &table, int n)
{
    const CardRecord &entry = table.TableCards()[n];
    if (table.ZoneGrid(entry.row, entry.column) == n)
        table.setZoneGrid(entry.row, entry.column, -1);
}

} // namespace tavlora
