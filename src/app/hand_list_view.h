#pragma once

#include "cards/card_record.h"

#include <QListWidget>

class QMimeData;

namespace tavlora {

class TableRequests;
class TableState;

// The hand list (`hand`): one row per hand card, rebuilt from the table's hand whenever it
// changes. The selection stays on the same card while it is in the hand (a draw or a card played
// from another row keeps it) and goes when that card leaves. Dragging a row carries the text
// "hand " + name; only a card dragged from the viewer ("view...") may be dropped here.
class HandListView : public QListWidget {
    Q_OBJECT
public:
    HandListView(TableState &table, TableRequests &requests, QWidget *parent = nullptr);

    // The selected row, from 0; -1 for none.
    int selectedRow() const;
    // Selects the row (from 0); a row that does not exist clears the selection.
    void selectRow(int row);
    // The drag's data: the text "hand " + the first item's name.
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;

signals:
    void cardClicked(int row);
    void cardDoubleClicked(int row);
    // The right button was pressed on a row, which is now selected: the hand menu goes here.
    void menuRequested(QPoint globalPos);
    // A card dragged from the viewer was dropped on the list.
    void viewCardDropped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void followHand();
    void remember(int row);

    TableState &m_table;
    // The selected card as it was when selected: found again by table number and name.
    CardRecord m_held;
    int m_heldRow = -1;
    bool m_following = false;
};

} // namespace tavlora
