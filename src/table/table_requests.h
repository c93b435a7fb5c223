#pragma once

#include "net/protocol.h"

#include <QList>
#include <QObject>

namespace tavlora {

// What the table's actions and the opponent's messages ask of the windows that show the table's
// zones. The table itself stays a model: these requests go to whoever shows it.
class TableRequests : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The viewer is asked to show the table's view mode (opened when closed, loaded anew when it
    // shows), or to rebuild what it shows when it is open on the zone that changed; it answers
    // these.
    void viewerRequested();
    // The viewer is asked to close (with its closing lines) if it shows, before the view mode
    // changes.
    void viewerCloseRequested();
    void viewerRefreshRequested();
    // The hand list is asked to select this row (from 0), as a random discard does.
    void handRowSelectionRequested(int row);
    // The opponent's graveyard arrived (its "rg" answer, the entries that name a card): the
    // viewer shows it, and the piles beside the table count it.
    void opponentGraveyardReceived(const QList<wire::GraveEntry> &entries);
};

} // namespace tavlora
