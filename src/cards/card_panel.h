#pragma once

#include "cards/card_record.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QTextDocument>

namespace tavlora {

// What one rich-text card panel shows: coloured text and a background colour. Windows show the
// document in a read-only text box painted with backgroundColor() and repaint on changed().
class CardPanel : public QObject {
    Q_OBJECT
public:
    explicit CardPanel(QObject *parent = nullptr);

    QTextDocument *document() { return &m_document; }
    const QTextDocument *document() const { return &m_document; }
    QColor backgroundColor() const { return m_background; }

    // The text as the panel reports it: lines ended by CR LF.
    QString plainText() const;
    // Replaces the whole text (CR LF or LF line ends) in black; earlier colouring is dropped.
    void setPlainText(const QString &text);
    // Colours length characters from start of plainText(); the range is cut at the end of the
    // text, as a selection would be.
    void setTextColor(int start, int length, const QColor &color);
    void setBackgroundColor(const QColor &color);
    // Empty text on white, as after a game reset.
    void clear();

signals:
    void changed();

private:
    QTextDocument m_document;
    QColor m_background{0xFF, 0xFF, 0xFF};
};

// The colour of a card's kind, shared by panels and table cards (the last rule that holds wins):
// trap and magic by type; fusion and effect by whether kindText contains the word. Panels pass
// the group, table cards the type.
QColor kindColor(const QString &type, const QString &kindText);

// The panel background for a card's kind (the last rule that holds wins).
QColor panelBackColor(const CardRecord &card);

// Writes the card's information into the panel. Leaves the panel alone when it already shows the
// card's text; shows "Face Down Card" on white for a face-down card the local player does not
// control.
void ShowCardInfo(const CardRecord &card, CardPanel &panel);

} // namespace tavlora
