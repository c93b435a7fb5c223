/*
 * Holds a card panel's text and colours in a QTextDocument and fills it from a CardRecord. Text
 * goes in and out with CR LF line ends, while the document counts a line break as one character.
 * Colour ranges given as CR LF positions are therefore converted before use. Each setter emits
 * changed(). ShowCardInfo and clear block the signal while they rebuild, then emit it once.
 * ShowCardInfo builds the card's lines, picks the background from type and group, and colours
 * fusion text white and errata red.
 */
#include "card_panel.h"

#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>
#include <utility>

namespace tavlora {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString ErrataLabel = QStringLiteral("Errata:");

QColor black()
{
    return QColor(0x00, 0x00, 0x00);
}
QColor white()
{
    return QColor(0xFF, 0xFF, 0xFF);
}

// A position in the CR LF text counted in the document, where a line break is one character.
int documentPosition(const QString &crlfText, int position)
{
    // Each CR LF counts as one character. In "ab\r\ncd", position 4 (at c) becomes 3. A position
    // past the end is clamped to the end.
    int result = 0;
    const int end = std::min(position, int(crlfText.size()));
    for (int i = 0; i < end; ++i) {
        if (crlfText[i] == u'\r' && i + 1 < crlfText.size() && crlfText[i + 1] == u'\n')
            continue;
        ++result;
    }
    return result;
}

bool isShown(const CardRecord &card)
{
    // Back and FaceDown names are never shown. Other cards are hidden only when they are face down
    // and not controlled.
    if (card.name == CardNames::Back || card.name == CardNames::FaceDown)
        return false;
    return !card.faceDown || card.controlled;
}

bool isFusionGroup(const CardRecord &card)
{
    // The match ignores case and can fall anywhere in the group, as in "Fusion/Effect".
    return card.group.toLower().contains(QStringLiteral("fusion"));
}

} // namespace

CardPanel::CardPanel(QObject *parent)
    : QObject(parent)
{
    // Every card shown would otherwise add to an undo history nobody can use.
    m_document.setUndoRedoEnabled(false);
}

QString CardPanel::plainText() const
{
    // toRawText keeps non-breaking spaces, which toPlainText would turn into blanks.
    QString text = m_document.toRawText();
    // Both separators become CR LF, so positions in this text match the input that setTextColor
    // expects.
    text.replace(QChar::ParagraphSeparator, CrLf);
    text.replace(QChar::LineSeparator, CrLf);
    return text;
}

void CardPanel::setPlainText(const QString &text)
{
    QString lines = text;
    lines.replace(CrLf, QStringLiteral("\n"));
    m_document.setPlainText(lines);
    QTextCursor cursor(&m_document);
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    // All text is reset to black, so colours from an earlier card do not carry over.
    format.setForeground(black());
    cursor.mergeCharFormat(format);
    emit changed();
}

void CardPanel::setTextColor(int start, int length, const QColor &color)
{
    // A negative start or an empty length does nothing.
    if (start < 0 || length <= 0)
        return;
    const QString text = plainText();
    const int from = documentPosition(text, start);
    // A range past the end of the text is cut at the end. A range that becomes empty does nothing.
    const int to = documentPosition(text, start + length);
    if (to <= from)
        return;
    QTextCursor cursor(&m_document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(color);
    cursor.mergeCharFormat(format);
    emit changed();
}

void CardPanel::setBackgroundColor(const QColor &color)
{
    m_background = color;
    emit changed();
}

void CardPanel::clear()
{
    {
        // Both setters' signals are blocked, so clear emits changed() only once.
        const QSignalBlocker blocker(this);
        setPlainText(QString());
        setBackgroundColor(white());
    }
    emit changed();
}

QColor kindColor(const QString &type, const QString &kindText)
{
    const QString lowerType = type.toLower();
    const QString kind = kindText.toLower();
    // Later tests override earlier ones. A magic card whose group says effect is orange (FF8000),
    // and a group naming both fusion and effect gets the effect colour.
    QColor color(0xFF, 0xC0, 0x80);
    if (lowerType == QStringLiteral("trap"))
        color = QColor(0xFF, 0x80, 0xFF);
    if (lowerType == QStringLiteral("magic"))
        color = QColor(0x00, 0xC0, 0xC0);
    if (kind.contains(QStringLiteral("fusion")))
        color = QColor(0xC0, 0x00, 0xC0);
    if (kind.contains(QStringLiteral("effect")))
        color = QColor(0xFF, 0x80, 0x00);
    return color;
}

QColor panelBackColor(const CardRecord &card)
{
    QColor color = kindColor(card.type, card.group);
    // Hidden cards always get a white background.
    if (!isShown(card))
        color = white();
    return color;
}

void ShowCardInfo(const CardRecord &card, CardPanel &panel)
{
    // A panel that already contains this description is left alone. A card with an empty
    // description is always redrawn.
    if (!card.desc.isEmpty() && panel.plainText().contains(card.desc))
        return;

    {
        // One changed() for the whole rewrite.
        const QSignalBlocker blocker(panel);
        if (!isShown(card)) {
            panel.setPlainText(CardNames::FaceDown);
            panel.setBackgroundColor(white());
        } else {
            QString text = card.name + CrLf + QStringLiteral("Group: ") + card.group + CrLf +
                           QStringLiteral("Type: ") + card.type + CrLf;
            // Empty fields get no line. The Level and Icon labels have no space after the colon,
            // unlike Atk and Def.
            const std::pair<QString, const QString &> optional[] = {
                {QStringLiteral("Level:"), card.level},
                {QStringLiteral("Icon:"), card.icon},
                {QStringLiteral("Atk: "), card.atk},
                {QStringLiteral("Def: "), card.def},
            };
            for (const auto &[label, value] : optional) {
                if (!value.isEmpty())
                    text += label + value + CrLf;
            }
            text += card.desc;
            panel.setPlainText(text);
            panel.setBackgroundColor(panelBackColor(card));
            // White text sits on the purple fusion background.
            if (isFusionGroup(card))
                panel.setTextColor(0, int(text.size()), white());

            if (!card.errata.isEmpty()) {
                // Setting the whole text again drops the white of a fusion card: the text is
                // black from here on, only the errata red.
                text += CrLf + ErrataLabel + card.errata;
                panel.setPlainText(text);
                // lastIndexOf finds the label just appended, even when the description also
                // contains "Errata:". The red covers the label and the errata, but not the CR LF
                // before them.
                const int start = int(text.lastIndexOf(ErrataLabel));
                panel.setTextColor(start, int(card.errata.size()) + int(ErrataLabel.size()),
                                   QColor(0xFF, 0x00, 0x00));
            }
        }
    }
    // Emitted after the blocker is gone, so listeners see one change for the whole rewrite.
    emit panel.changed();
}

} // namespace tavlora
