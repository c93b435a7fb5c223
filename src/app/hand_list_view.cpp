/*
 * Mirrors the table's hand in a list and keeps the user's selection on the same card across
 * changes. TableState's handChanged drives followHand, which rewrites the rows and looks for the
 * remembered card again; the rest of the time, remember tracks each new current row. List row i is
 * always HandCards()[i + 1]. Dragging out is a copy with text, and only viewer drags are accepted
 * in; clicks, right-clicks and drops leave as signals.
 */
#include "hand_list_view.h"

#include "table/table_requests.h"
#include "table/table_state.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <cstdlib>

namespace tavlora {

namespace {
// Only text data starting with "view" counts; null or non-text data is refused.
bool fromViewer(const QMimeData *data)
{
    return data && data->hasText() && data->text().startsWith(QStringLiteral("view"));
}
} // namespace

HandListView::HandListView(TableState &table, TableRequests &requests, QWidget *parent)
    : QListWidget(parent)
    , m_table(table)
{
    setObjectName(QStringLiteral("hand"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    connect(&m_table, &TableState::handChanged, this, &HandListView::followHand);
    connect(&requests, &TableRequests::handRowSelectionRequested, this, &HandListView::selectRow);
    // While followHand rebuilds the rows, Qt moves the current row as items go and come; the flag
    // keeps those moves from replacing the held card.
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_following)
            remember(row);
    });
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { emit cardClicked(row(item)); });
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { emit cardDoubleClicked(row(item)); });
    // Fills the list at once; nothing is held yet, so nothing is selected.
    followHand();
}

int HandListView::selectedRow() const
{
    const QList<QListWidgetItem *> items = selectedItems();
    return items.isEmpty() ? -1 : row(items.first());
}

void HandListView::selectRow(int row)
{
    // Any row outside 0..count()-1, -1 included, clears the selection and forgets the held card.
    if (row >= 0 && row < count()) {
        setCurrentRow(row);
        return;
    }
    setCurrentRow(-1);
    clearSelection();
    remember(-1);
}

void HandListView::remember(int row)
{
    m_heldRow = row;
    // Row 0 is HandCards()[1]; -1 resets the held card to a default record.
    m_held = row >= 0 ? m_table.HandCards()[row + 1] : CardRecord{};
}

void HandListView::followHand()
{
    const QStringList rows = m_table.handRows();
    m_following = true;
    // Surplus rows go first, then existing items are relabelled and only the missing ones added.
    while (count() > rows.size())
        delete takeItem(count() - 1);
    for (int i = 0; i < rows.size(); ++i) {
        if (i < count())
            item(i)->setText(rows[i]);
        else
            addItem(rows[i]);
    }
    // The card selected before, nearest its old row when the hand holds it twice.
    int found = -1;
    if (m_heldRow >= 0) {
        for (int i = 0; i < rows.size(); ++i) {
            const CardRecord &card = m_table.HandCards()[i + 1];
            if (card.tableNo != m_held.tableNo || card.name != m_held.name)
                continue;
            // Nearest match wins; a tie keeps the earlier row: held row 2 with the card at rows 1
            // and 3 gives 1, while matches at rows 1 and 4 give 1 too (distance 1 beats 2).
            if (found < 0 || std::abs(i - m_heldRow) < std::abs(found - m_heldRow))
                found = i;
        }
    }
    if (found >= 0) {
        setCurrentRow(found);
        // The held card is unchanged, only its row moves; remember is not called because
        // m_following is still set.
        m_heldRow = found;
    } else {
        setCurrentRow(-1);
        clearSelection();
        remember(-1);
    }
    m_following = false;
}

QMimeData *HandListView::mimeData(const QList<QListWidgetItem *> &items) const
{
    if (items.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setText(QStringLiteral("hand ") + items.first()->text());
    return data;
}

void HandListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton) {
        QListWidget::mousePressEvent(event);
        return;
    }
    QListWidgetItem *pressed = itemAt(event->position().toPoint());
    // A right-click on empty space or a blank row does nothing, not even select.
    if (!pressed || pressed->text().isEmpty())
        return;
    // Selected before the signal, so the menu's handler can read selectedRow.
    setCurrentItem(pressed);
    emit menuRequested(event->globalPosition().toPoint());
}

void HandListView::startDrag(Qt::DropActions)
{
    QMimeData *data = mimeData(selectedItems());
    if (!data)
        return;
    // Copy only: the card leaves the hand through the table's rules, never through the list.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // The QDrag owns the data; only the copy action is offered.
    drag->exec(Qt::CopyAction);
}

void HandListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (fromViewer(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void HandListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (fromViewer(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void HandListView::dropEvent(QDropEvent *event)
{
    if (!fromViewer(event->mimeData())) {
        event->ignore();
        return;
    }
    // The list adds nothing itself; the receivers of viewCardDropped decide what happens.
    event->acceptProposedAction();
    emit viewCardDropped();
}

} // namespace tavlora
