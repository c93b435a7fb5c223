#pragma once

#include <QString>

class QTextEdit;
class QWidget;

namespace tavlora {

class CardPanel;

// A read-only text box that shows a card panel of the core: its text and its background colour,
// repainted whenever the panel changes. The panel keeps the document.
QTextEdit *makeCardPanelView(QWidget *parent, const QString &objectName, CardPanel &panel);

} // namespace tavlora
