#pragma once

#include "cards/card_record.h"

#include <QObject>
#include <QStringList>
#include <QTextDocument>

namespace tavlora {

class CardDatabase;
class DuelLogFile;
class DuelState;
class MessageSender;
struct LocalUser;

// The duel log: one rich-text document shown by the main window's log box or by the chat window.
// Every line goes through AddToLog, which renders the line's markup (speaker colour, card links,
// the life-point number, web links) as it inserts it. Rendering only ever looks at the new line,
// so the cost of a line does not grow with the log.
class DuelLog : public QObject {
    Q_OBJECT
public:
    // Character format property that marks text rendered from "[link=...]" markup: only such text
    // opens a web page when clicked.
    static constexpr int WebLinkProperty = 0x100001;
    static constexpr int CardLinkProperty = 0x100002;
    // A peer's chat line arrives unlimited: AddToLog keeps the first MaxLineLength characters of
    // the text and of the speaker and drops the rest, so a line never costs more than this much.
    static constexpr int MaxLineLength = 4096;

    // The log reads cards for its links, sends chat lines through sender, copies local lines to
    // the duel log file and colours the speakers named by user and duel.
    DuelLog(const CardDatabase &cards, MessageSender &sender, DuelLogFile &file,
            const LocalUser &user, const DuelState &duel);

    QTextDocument *document() { return &m_document; }
    const QTextDocument *document() const { return &m_document; }

    void AddToLog(const QString &text, const QString &speaker, bool sendAsChat);

    // A chat line from the opponent, the fields of its "ch" message: "<" + speaker + "> " + the
    // escaped text. Written under that speaker and not sent back; false (nothing written) when
    // the fields lack "<" and then ">". Line breaks and other control characters become blanks,
    // so a peer's line never shows as several lines of the log. The text starts textOffset
    // characters after the ">": 2 skips the blank the sender put there; a duellist takes its
    // watcher's lines with 1, keeping the blank.
    bool receiveChat(QStringView fields, qsizetype textOffset = 2);

    // Card links rendered so far, "NAME|SET", in order; only ever appended to until cleared.
    const QStringList &CardLinks() const { return m_cardLinks; }
    void clearCardLinks() { m_cardLinks.clear(); }

    // Empties the log.
    void clear();
    // Keeps only the plain text from the 0-based character position on (chat trimming).
    void keepPlainTextFrom(int position);
    // The log as plain text, lines ended by CR LF.
    QString plainText() const;

    // A click on the log at a character position: shows the card of a card link (every matching
    // link in turn) or opens the address of a web link.
    void clickAt(int position);

    // Chat-line escaping of "~" and ":" for the wire and the log file, and its reverse.
    static QString escapeChat(QString text);
    static QString unescapeChat(QString text);

signals:
    void lineAdded();
    // A card link was clicked: show this card in the main window's card panel.
    void showCard(const CardRecord &card);
    // A web link was clicked: open this address.
    void openUrlRequested(const QString &address);

private:
    void formatLastLine(int lineStart, QString line);

    const CardDatabase &m_cards;
    MessageSender &m_sender;
    DuelLogFile &m_file;
    const LocalUser &m_user;
    const DuelState &m_duel;
    QTextDocument m_document;
    QStringList m_cardLinks;
};

} // namespace tavlora
