/*
 * Builds a read-only QTextEdit that shares a CardPanel's document, and repaints the box's base
 * colour from the panel on each changed() signal.
 */
#include "card_panel_view.h"

#include "cards/card_panel.h"

#include <QTextEdit>

namespace tavlora {

QTextEdit *makeCardPanelView(QWidget *parent, const QString &objectName, CardPanel &panel)
{
    auto *box = new QTextEdit(parent);
    box->setObjectName(objectName);
    box->setReadOnly(true);
    box->setDocument(panel.document());
    auto refresh = [box, &panel] {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, panel.backgroundColor());
        box->setPalette(palette);
        box->moveCursor(QTextCursor::Start);
    };
    QObject::connect(&panel, &CardPanel::changed, box, refresh);
    // Paints the current colour at once, before any changed() signal arrives.
    refresh();
    return box;
}

} // namespace tavlora
