#pragma once

#include "cards/card_record.h"
#include "net/protocol.h"

#include <QObject>
#include <QStringList>
#include <QTextDocument>

#include <deque>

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
    // The log shows at most this many of the newest lines (the duel log file keeps them all).
    static constexpr int MaxLogLines = 5000;

    // The log reads cards for its links, sends chat lines through sender, copies local lines to
    // the duel log file and colours the speakers named by user and duel.
    DuelLog(const CardDatabase &cards, MessageSender &sender, DuelLogFile &file,
            const LocalUser &user, const DuelState &duel);

    QTextDocument *document() { return &m_document; }
    const QTextDocument *document() const { return &m_document; }

    void AddToLog(const QString &text, const QString &speaker, bool sendAsChat);

    // Where a received chat line comes from: the opponent (for a watching program, the duellist
    // it watches) or this duellist's watcher.
    enum class ChatFrom { Opponent, Watcher };

    // A received chat line: its speaker and the escaped text after it. Written under that
    // speaker and not sent back. Line breaks and other control characters become blanks, so a
    // peer's line never shows as several lines of the log. The opponent's text starts two
    // characters after the ">" (skipping the blank its program put there); a watcher's one
    // character after it, keeping the blank. The speaker's colour says where the line came from,
    // never what name it gives: a line from the opponent in this player's name shows as the
    // opponent's, and a watcher's line takes no duellist's colour.
    void receiveChat(const wire::Chat &chat, ChatFrom from = ChatFrom::Opponent);

    // Whether a speaker name is reserved: the program's own "Game", this player's name or the
    // opponent's, compared in any case and with every "*" removed (a verified name carries "**").
    bool speaksFor(const QString &speaker) const;

    // Card links rendered so far, "NAME|SET", in order; appended to until cleared, and the links
    // of lines no longer in the log are dropped from the front.
    const QStringList &CardLinks() const { return m_cardLinks; }
    void clearCardLinks();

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
    // A received line was written: its speaker and text as the log shows them, and where it came
    // from. What the opponent's program says of its own cards arrives this way.
    void chatReceived(const QString &speaker, const QString &text, DuelLog::ChatFrom from);
    // A card link was clicked: show this card in the main window's card panel.
    void showCard(const CardRecord &card);
    // A web link was clicked: open this address.
    void openUrlRequested(const QString &address);

private:
    void writeLine(const QString &text, const QString &speaker, bool sendAsChat,
                   const QColor &speakerColour);
    void formatLastLine(int lineStart, QString line, const QColor &speakerColour);
    // Drops the card links of the lines the document let go of.
    void dropLinksOfTrimmedLines();

    const CardDatabase &m_cards;
    MessageSender &m_sender;
    DuelLogFile &m_file;
    const LocalUser &m_user;
    const DuelState &m_duel;
    QTextDocument m_document;
    QStringList m_cardLinks;
    // How many card links were dropped from the front of m_cardLinks (or cleared), and for each
    // line written since the log was last emptied, that count plus the links up to its own.
    qint64 m_linksBefore = 0;
    std::deque<qint64> m_lineLinkEnds;
};

} // namespace tavlora
