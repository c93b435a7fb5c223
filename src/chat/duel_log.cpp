#include "duel_log.h"

#include "base/duel_state.h"
#include "base/local_user.h"
#include "cards/card_database.h"
#include "cards/file_util.h"
#include "chat/duel_log_file.h"
#include "chat/log_colors.h"
#include "net/message_sender.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

namespace tavlora {

DuelLog::DuelLog(const CardDatabase &cards, MessageSender &sender, DuelLogFile &file,
                 const LocalUser &user, const DuelState &duel)
    : m_cards(cards)
    , m_sender(sender)
    , m_file(file)
    , m_user(user)
    , m_duel(duel)
{
    m_document.setUndoRedoEnabled(false);
}

QString DuelLog::escapeChat(QString text)
{
    text.replace(u'~', QStringLiteral("%tilde%"));
    text.replace(u':', QStringLiteral("%clolon%"));
    return text;
}

QString DuelLog::unescapeChat(QString text)
{
    text.replace(QStringLiteral("%tilde%"), QStringLiteral("~"));
    text.replace(QStringLiteral("%clolon%"), QStringLiteral(":"));
    return text;
}

void DuelLog::AddToLog(const QString &rawText, const QString &speaker, bool sendAsChat)
{
    QString text = rawText;
    text.remove(u'<');
    text.remove(u'>');

    const QString line = u'<' + speaker + QStringLiteral("> ") + text;
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::End);
    const int lineStart = cursor.position();
    cursor.insertText(line, QTextCharFormat());
    cursor.insertBlock();
    formatLastLine(lineStart, line);

    const QString escaped = escapeChat(text);
    if (!sendAsChat)
        m_file.WriteDuelLog(u'<' + speaker + QStringLiteral("> ") + escaped);
    else
        m_sender.SendToOpponent(QStringLiteral("ch~<") + speaker + QStringLiteral("> ") + escaped);
    emit lineAdded();
}

namespace {

QTextCharFormat colourFormat(const QColor &colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    return format;
}

QTextCharFormat linkFormat(const QColor &colour, int markProperty, const QString &target)
{
    QTextCharFormat format = colourFormat(colour);
    format.setFontUnderline(true);
    format.setProperty(markProperty, target);
    return format;
}

} // namespace

// The four rendering passes over the newest line. Positions in `line` are offsets from
// lineStart in the document; `line` is kept equal to the document's text of that line.
void DuelLog::formatLastLine(int lineStart, QString line)
{
    QTextCursor cursor(&m_document);
    auto select = [&](qsizetype at, qsizetype length) {
        cursor.setPosition(lineStart + int(at));
        cursor.setPosition(lineStart + int(at + length), QTextCursor::KeepAnchor);
    };

    // 1. The speaker's colour.
    const qsizetype s = line.lastIndexOf(u'<');
    const qsizetype g = line.lastIndexOf(u'>');
    if (g >= 0) {
        if (s >= g)
            return;
        const QString who = line.mid(s + 1, g - s - 1);
        QColor colour;
        if (who.compare(QStringLiteral("Game"), Qt::CaseInsensitive) == 0)
            colour = LogColors::game();
        else if (who.compare(m_user.UserName, Qt::CaseInsensitive) == 0)
            colour = LogColors::localUser();
        else if (who.compare(m_duel.OpponentName(), Qt::CaseInsensitive) == 0)
            colour = LogColors::opponent();
        if (colour.isValid()) {
            select(s + 1, g - s - 1);
            cursor.mergeCharFormat(colourFormat(colour));
        }
    }

    // 2. Card links, newest first.
    for (;;) {
        const qsizetype open = line.lastIndexOf(u'{');
        const qsizetype close = line.lastIndexOf(u'}');
        if (open < 0 || close < 0 || open >= close)
            break;
        const QString markup = line.mid(open, close - open + 1);
        const QString lower = markup.toLower();
        if (!lower.contains(QStringLiteral("card")) || !lower.contains(QStringLiteral("set")))
            break;
        QString inner = markup.mid(6, markup.size() - 7);
        inner.remove(QStringLiteral("set="), Qt::CaseInsensitive);
        inner.remove(u'\'');
        const qsizetype blank = inner.lastIndexOf(u' ');
        if (blank < 0)
            break;
        const QString name = inner.left(blank);
        const QString set = inner.mid(blank + 1);
        if (set.size() != 3 || name.isEmpty())
            break;
        if (m_cards.LoadCardInfo(set, name, false).name == CardNames::Bad)
            break;
        m_cardLinks.append(name + u'|' + set);
        select(open, markup.size());
        cursor.insertText(name, QTextCharFormat());
        line.replace(open, markup.size(), name);
        const qsizetype at = line.lastIndexOf(name);
        select(at, name.size());
        cursor.mergeCharFormat(linkFormat(LogColors::cardLink(), CardLinkProperty, name));
    }

    // 3. The life-point number between "(" and " LP)".
    const qsizetype p = line.lastIndexOf(QStringLiteral(" LP)"));
    const qsizetype q = line.lastIndexOf(u'(');
    if (q >= 0 && p > q) {
        const QString number = line.mid(q + 1, p - q - 1);
        if (IsWholeNumber(number)) {
            select(q + 1, number.size());
            cursor.mergeCharFormat(colourFormat(LifePointColor(toWholeNumber(number))));
        }
    }

    // 4. Web links, newest first.
    for (;;) {
        const qsizetype close = line.lastIndexOf(u']');
        const qsizetype open = line.lastIndexOf(QStringLiteral("[link="));
        if (open < 0 || close < 0 || close <= open)
            break;
        const QString address = line.mid(open + 6, close - open - 6);
        select(open, address.size() + 7);
        cursor.insertText(address, linkFormat(LogColors::webLink(), WebLinkProperty, address));
        line.replace(open, address.size() + 7, address);
    }
}

void DuelLog::clear()
{
    m_document.clear();
}

void DuelLog::keepPlainTextFrom(int position)
{
    const QString kept = plainText().mid(position);
    m_document.clear();
    QTextCursor cursor(&m_document);
    // the kept part loses its colouring
    QString text = kept;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    cursor.insertText(text, QTextCharFormat());
}

QString DuelLog::plainText() const
{
    QString text = m_document.toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void DuelLog::clickAt(int position)
{
    if (position < 0 || position >= m_document.characterCount() - 1)
        return;
    auto formatAt = [this](int pos) {
        QTextCursor c(&m_document);
        c.setPosition(pos);
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        return c.charFormat();
    };
    auto charAt = [this](int pos) { return m_document.characterAt(pos); };
    const QTextCharFormat clicked = formatAt(position);
    const QColor colour = clicked.foreground().color();
    const bool isCard = clicked.hasProperty(CardLinkProperty) && colour == LogColors::cardLink();
    const bool isWeb = clicked.hasProperty(WebLinkProperty) && colour == LogColors::webLink();
    if (!isCard && !isWeb)
        return;

    // The run of link-coloured characters around the click, cut at "," and line breaks.
    auto partOfLink = [&](int pos) {
        const QChar c = charAt(pos);
        if (c == u',' || c == QChar::ParagraphSeparator || c == u'\n' || c == u'\r')
            return false;
        const QTextCharFormat f = formatAt(pos);
        return f.foreground().color() == colour &&
               f.hasProperty(isCard ? CardLinkProperty : WebLinkProperty);
    };
    int begin = position;
    while (begin > 0 && partOfLink(begin - 1))
        --begin;
    int end = position;
    const int last = m_document.characterCount() - 2;
    while (end < last && partOfLink(end + 1))
        ++end;
    QTextCursor run(&m_document);
    run.setPosition(begin);
    run.setPosition(end + 1, QTextCursor::KeepAnchor);
    QString text = run.selectedText();

    if (isWeb) {
        emit openUrlRequested(text);
        return;
    }
    text = text.trimmed();
    text.remove(QStringLiteral("\r\n"));
    text.remove(u',');
    const QString needle = text.toLower() + u'|';
    for (const QString &entry : m_cardLinks) {
        if (!entry.toLower().contains(needle))
            continue;
        const qsizetype bar = entry.lastIndexOf(u'|');
        emit showCard(m_cards.LoadCardInfo(entry.mid(bar + 1), entry.left(bar), false));
    }
}

} // namespace tavlora
