#include "duel_log.h"

#include "base/duel_state.h"
#include "base/local_user.h"
#include "cards/card_database.h"
#include "chat/duel_log_file.h"
#include "chat/log_colors.h"
#include "net/message_sender.h"
#include "textio/file_util.h"

#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <vector>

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
    // The last block is the empty one after the newest line.
    m_document.setMaximumBlockCount(MaxLogLines + 1);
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

void DuelLog::AddToLog(const QString &text, const QString &speaker, bool sendAsChat)
{
    QColor colour;
    if (speaker.compare(QStringLiteral("Game"), Qt::CaseInsensitive) == 0)
        colour = LogColors::game();
    else if (speaker.compare(m_user.UserName, Qt::CaseInsensitive) == 0)
        colour = LogColors::localUser();
    else if (speaker.compare(m_duel.OpponentName(), Qt::CaseInsensitive) == 0)
        colour = LogColors::opponent();
    writeLine(text, speaker, sendAsChat, colour);
}

bool DuelLog::speaksFor(const QString &speaker) const
{
    // A speaker as a reader takes it: the stars of a verified name, control characters (shown as
    // blanks) and blanks around it make no other name.
    const auto plain = [](QString name) {
        name.remove(u'*');
        for (QChar &c : name)
            if (c.unicode() < 0x20)
                c = u' ';
        return name.trimmed();
    };
    const QString who = plain(speaker);
    const auto is = [&](const QString &name) {
        const QString named = plain(name);
        return !named.isEmpty() && who.compare(named, Qt::CaseInsensitive) == 0;
    };
    return is(QStringLiteral("Game")) || is(m_user.UserName) || is(m_duel.OpponentName());
}

void DuelLog::writeLine(const QString &rawText, const QString &rawSpeaker, bool sendAsChat,
                        const QColor &speakerColour)
{
    QString text = rawText.left(MaxLineLength);
    const QString speaker = rawSpeaker.left(MaxLineLength);
    text.remove(u'<');
    text.remove(u'>');

    const QString line = u'<' + speaker + QStringLiteral("> ") + text;
    QTextCursor cursor(&m_document);
    // One edit: the document lets go of its oldest line only once the new one is rendered, so
    // the positions the rendering works with stay put.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    const int lineStart = cursor.position();
    cursor.insertText(line, QTextCharFormat());
    formatLastLine(lineStart, line, speakerColour);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.endEditBlock();
    m_lineLinkEnds.push_back(m_linksBefore + m_cardLinks.size());
    dropLinksOfTrimmedLines();

    const QString escaped = escapeChat(text);
    if (!sendAsChat)
        m_file.WriteDuelLog(u'<' + speaker + QStringLiteral("> ") + escaped);
    else
        m_sender.SendToOpponent(wire::encode(wire::chatLine(speaker, escaped)));
    emit lineAdded();
}

void DuelLog::dropLinksOfTrimmedLines()
{
    const qsizetype lines = m_document.blockCount() - 1;
    while (qsizetype(m_lineLinkEnds.size()) > lines) {
        const qint64 drop =
            std::clamp<qint64>(m_lineLinkEnds.front() - m_linksBefore, 0, m_cardLinks.size());
        m_cardLinks.remove(0, qsizetype(drop));
        m_linksBefore += drop;
        m_lineLinkEnds.pop_front();
    }
}

void DuelLog::clearCardLinks()
{
    m_linksBefore += m_cardLinks.size();
    m_cardLinks.clear();
}

void DuelLog::receiveChat(const wire::Chat &chat, ChatFrom from)
{
    const qsizetype skipped = from == ChatFrom::Watcher ? 0 : 1;
    const auto oneLine = [](QString text) {
        for (QChar &c : text)
            if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u' ';
        return text;
    };
    // Cut before unescaping (an escape is at most 8 characters for 1), so a flood of text costs
    // no more than the part of it the log keeps.
    const QStringView speaker =
        QStringView(chat.speaker).first(std::min<qsizetype>(chat.speaker.size(), MaxLineLength));
    const QStringView after(chat.afterSpeaker);
    const QStringView text = after.sliced(std::min(skipped, after.size()));
    const QStringView kept = text.first(std::min<qsizetype>(text.size(), 8 * MaxLineLength));
    const QString who = oneLine(speaker.toString());
    // A received line is never this player's own: a line of the opponent's in this player's
    // name is the opponent's, and a watcher's line is no duellist's. (A watcher's own lines under
    // the table's name never get here; the one that does is the duellist's word of its arrival.)
    QColor colour;
    if (who.compare(QStringLiteral("Game"), Qt::CaseInsensitive) == 0)
        colour = LogColors::game();
    else if (from == ChatFrom::Opponent && speaksFor(who))
        colour = LogColors::opponent();
    const QString line = oneLine(unescapeChat(kept.toString())).left(MaxLineLength);
    writeLine(line, who, false, colour);
    emit chatReceived(who, line, from);
}

namespace {

enum class LinkKind { None, Card, Web };

// How one character of a line being rendered looks. The passes work on a copy of the line with
// one style per character and the document receives the result once: editing the document (or a
// string) in place for each link would make a line full of markup cost the square of its length.
struct CharStyle {
    QColor colour; // invalid: the log's default colour
    LinkKind link = LinkKind::None;
    bool operator==(const CharStyle &) const = default;
};

// Gives characters a colour (merged like a character format: a link keeps its kind).
void paint(std::vector<CharStyle> &styles, qsizetype at, qsizetype length, const QColor &colour,
           LinkKind link = LinkKind::None)
{
    for (qsizetype i = at; i < at + length; ++i) {
        styles[size_t(i)].colour = colour;
        if (link != LinkKind::None)
            styles[size_t(i)].link = link;
    }
}

struct StyledText {
    QString text;
    std::vector<CharStyle> styles;

    void append(QStringView part, const std::vector<CharStyle> &from, qsizetype at)
    {
        text += part;
        styles.insert(styles.end(), from.begin() + at, from.begin() + at + part.size());
    }
};

QTextCharFormat formatOf(const CharStyle &style)
{
    QTextCharFormat format;
    if (style.colour.isValid())
        format.setForeground(style.colour);
    if (style.link != LinkKind::None) {
        format.setFontUnderline(true);
        format.setProperty(style.link == LinkKind::Card ? DuelLog::CardLinkProperty
                                                        : DuelLog::WebLinkProperty,
                           true);
    }
    return format;
}

// The name and set code of "{card='NAME' set='SET'}" markup. The name is taken as written
// between its quotes (card names hold apostrophes); what the log shows is the name without them.
struct CardMarkup {
    QString name;
    QString shown;
    QString set;
};

std::optional<CardMarkup> parseCardMarkup(QStringView markup)
{
    QString inner = markup.mid(6, markup.size() - 7).toString();
    inner.remove(QStringLiteral("set="), Qt::CaseInsensitive);
    const qsizetype blank = inner.lastIndexOf(u' ');
    if (blank < 0)
        return std::nullopt;
    CardMarkup card{inner.left(blank), {}, inner.mid(blank + 1)};
    if (card.name.startsWith(u'\''))
        card.name.remove(0, 1);
    if (card.name.endsWith(u'\''))
        card.name.chop(1);
    card.shown = QString(card.name).remove(u'\'');
    card.set.remove(u'\'');
    if (card.set.size() != 3 || card.shown.isEmpty())
        return std::nullopt;
    return card;
}

// Web links: every "[link=" is paired with a "]", the newest "[link=" with the newest "]" first,
// until a "]" no longer follows its "[link=". The markup around an address goes; the address takes
// the link's look, an address inside another link the outer link's look.
StyledText renderWebLinks(const StyledText &in)
{
    static const QString open = QStringLiteral("[link=");
    std::vector<qsizetype> opens;
    std::vector<qsizetype> closes;
    for (qsizetype at = in.text.indexOf(open); at >= 0;
         at = in.text.indexOf(open, at + open.size()))
        opens.push_back(at);
    for (qsizetype at = in.text.indexOf(u']'); at >= 0; at = in.text.indexOf(u']', at + 1))
        closes.push_back(at);
    std::vector<std::pair<qsizetype, qsizetype>> links; // newest first
    while (links.size() < std::min(opens.size(), closes.size())) {
        const size_t back = links.size() + 1;
        const qsizetype k = opens[opens.size() - back];
        const qsizetype r = closes[closes.size() - back];
        if (r <= k)
            break;
        links.emplace_back(k, r);
    }
    if (links.empty())
        return in;

    std::vector<bool> markup(size_t(in.text.size()), false);
    for (const auto &[k, r] : links) {
        std::fill_n(markup.begin() + k, open.size(), true);
        markup[size_t(r)] = true;
    }
    // Taken in the order of their "[link=", the links come in the order of their "]" too, so the
    // first link that ends after a character is the outermost one that can hold it.
    auto outer = links.rbegin();
    StyledText out;
    for (qsizetype i = 0; i < in.text.size(); ++i) {
        if (markup[size_t(i)])
            continue;
        while (outer != links.rend() && outer->second < i)
            ++outer;
        out.text += in.text[i];
        const bool inside = outer != links.rend() && outer->first < i;
        out.styles.push_back(inside ? CharStyle{LogColors::webLink(), LinkKind::Web}
                                    : in.styles[size_t(i)]);
    }
    return out;
}

} // namespace

// The four rendering passes over the newest line, which AddToLog has just inserted unformatted at
// lineStart. The rendered line replaces it in one edit.
void DuelLog::formatLastLine(int lineStart, QString line, const QColor &speakerColour)
{
    // 1. The speaker's colour, chosen by the writer.
    const qsizetype s = line.lastIndexOf(u'<');
    const qsizetype g = line.lastIndexOf(u'>');
    if (g >= 0 && s >= g)
        return;
    std::vector<CharStyle> styles(size_t(line.size()));
    if (g >= 0 && speakerColour.isValid())
        paint(styles, s + 1, g - s - 1, speakerColour);

    // 2. Card links, newest first: the newest "{" before the newest "}" left of the markup
    // rendered last. Everything right of a rendered markup stays as it is, so the line is built
    // from its end, scanning each character once. parts holds, from the end, spans of the line
    // (their position) and rendered names (position -1).
    std::vector<std::pair<qsizetype, QString>> parts;
    qsizetype end = line.size();
    for (;;) {
        qsizetype close = end - 1;
        while (close >= 0 && line[close] != u'}' && line[close] != u'{')
            --close;
        if (close < 0 || line[close] == u'{')
            break;
        qsizetype open = close - 1;
        while (open >= 0 && line[open] != u'{')
            --open;
        if (open < 0)
            break;
        const QStringView markup = QStringView(line).mid(open, close - open + 1);
        const QString lower = markup.toString().toLower();
        if (!lower.contains(QStringLiteral("card")) || !lower.contains(QStringLiteral("set")))
            break;
        const std::optional<CardMarkup> card = parseCardMarkup(markup);
        if (!card)
            break;
        // A set file may list the name without its apostrophes.
        QString name = card->name;
        if (m_cards.LoadCardInfo(card->set, name, false).name == CardNames::Bad) {
            name = card->shown;
            if (name == card->name ||
                m_cards.LoadCardInfo(card->set, name, false).name == CardNames::Bad)
                break;
        }
        m_cardLinks.append(name + u'|' + card->set);
        parts.emplace_back(close + 1, line.mid(close + 1, end - close - 1));
        parts.emplace_back(-1, card->shown);
        end = open;
    }
    StyledText text;
    text.append(QStringView(line).left(end), styles, 0);
    QSet<QString> shownNames;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (part->first >= 0) {
            text.append(part->second, styles, part->first);
        } else {
            text.text += part->second;
            text.styles.resize(size_t(text.text.size()));
            shownNames.insert(part->second);
        }
    }
    // A rendered name takes the link's look where it last occurs in the line, which is where it
    // was rendered unless it occurs again further on: one search from the end for each name.
    for (const QString &name : shownNames)
        paint(text.styles, text.text.lastIndexOf(name), name.size(), LogColors::cardLink(),
              LinkKind::Card);

    // 3. The life-point number between "(" and " LP)".
    const qsizetype p = text.text.lastIndexOf(QStringLiteral(" LP)"));
    const qsizetype q = text.text.lastIndexOf(u'(');
    if (q >= 0 && p > q) {
        const QString number = text.text.mid(q + 1, p - q - 1);
        if (IsWholeNumber(number))
            paint(text.styles, q + 1, number.size(), LifePointColor(toWholeNumber(number)));
    }

    // 4. Web links.
    const StyledText rendered = renderWebLinks(text);

    QTextCursor cursor(&m_document);
    cursor.setPosition(lineStart);
    cursor.setPosition(lineStart + int(line.size()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    for (qsizetype run = 0; run < rendered.text.size();) {
        qsizetype next = run + 1;
        while (next < rendered.text.size() &&
               rendered.styles[size_t(next)] == rendered.styles[size_t(run)])
            ++next;
        cursor.insertText(rendered.text.mid(run, next - run),
                          formatOf(rendered.styles[size_t(run)]));
        run = next;
    }
}

void DuelLog::clear()
{
    m_document.clear();
    m_document.setMaximumBlockCount(MaxLogLines + 1);
    m_lineLinkEnds.clear();
}

void DuelLog::keepPlainTextFrom(int position)
{
    const QString kept = plainText().mid(position);
    clear();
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
        // The log shows a card's name without its apostrophes.
        if (!QString(entry).remove(u'\'').toLower().contains(needle))
            continue;
        const qsizetype bar = entry.lastIndexOf(u'|');
        emit showCard(m_cards.LoadCardInfo(entry.mid(bar + 1), entry.left(bar), false));
    }
}

} // namespace tavlora
