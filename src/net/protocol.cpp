/*
 * Turns the wire messages into body text and back. encode visits the Message variant with one
 * lambda per type, writing the code from Codes, a "~" and the fields. parse finds the code before
 * the first "~" through kindOfBody, matching it in any case to its index in Message, and hands the
 * rest to fieldsOf, whose switch picks a small field reader per kind. A reader gives nothing when
 * any field fails its check, so a Parsed can carry a known kind but no message. isLinkKind and
 * isLinkBody sort bodies by kind alone, without reading their fields.
 */
#include "protocol.h"

#include "textio/file_util.h"

#include <QStringList>

#include <array>

namespace tavlora {

// Goes through float before printing, so 1234.5 gives "1234.5" and 0.1 gives "0.1" rather than the
// double's longer digits; a value of eight digits or more switches to exponent form, as 'g' does.
QString twipText(double value)
{
    // Seven significant digits, as a single-precision number prints.
    return QString::number(double(float(value)), 'g', 7);
}

namespace wire {

namespace {

// Indexed like Message.
constexpr std::array<QStringView, KindCount> Codes = {
    u"ac", u"r2", u"co", u"cp", u"dg", u"fc", u"vh", u"mv", u"m2", u"lc",
    u"rc", u"si", u"ii", u"nl", u"sg", u"rg", u"mi", u"wi", u"ch", u"sr",
    u"za", u"zb", u"zs", u"zr", u"zo", u"zq", u"zy", u"zz", u"zt", u"zw",
};

// What the handshake's pieces after the version may say.
constexpr QStringView ResumePiece = u"resume";

// The start of every body: the code at M's index in Message and "~". Control is the third
// alternative, so head<Control>() is "co~".
template <class M> QString head()
{
    return Codes[kindOf<M>()].toString() + u'~';
}

QString number(int n)
{
    return QString::number(n);
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Views into the text given to splitAt, valid only as long as that text is.
struct TwoFields {
    QStringView first;
    QStringView second;
};

// Splits at the first separator; nothing when it is missing.
std::optional<TwoFields> splitAt(QStringView text, QChar separator)
{
    // For "12~1" the separator is at 2, so first is "12" and second "1"; any later separator stays
    // inside second.
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return std::nullopt;
    return TwoFields{text.first(at), text.sliced(at + 1)};
}

// A table number, 0..MaxTableNo; nothing for anything else.
std::optional<int> tableNumber(QStringView text)
{
    // wholeNumberOf yields a qint16; the range check then turns away, say, "-1" and "121".
    const std::optional<qint16> n = wholeNumberOf(text);
    if (!n || *n < 0 || *n > MaxTableNo)
        return std::nullopt;
    return int(*n);
}

// "0" or "1".
std::optional<bool> flag(QStringView text)
{
    // An exact match only: " 1", "01" and "true" all give nothing.
    if (text == u"0")
        return false;
    if (text == u"1")
        return true;
    return std::nullopt;
}

// "NAME:SET", split at the last ":".
std::pair<QString, QString> nameAndSet(QStringView text)
{
    // With no colon, lastIndexOf gives -1 and the max clamps it to 0, so name and set both come
    // out empty. "A:B:C" gives name "A:B" and set "C".
    const qsizetype colon = text.lastIndexOf(u':');
    return {text.first(std::max<qsizetype>(colon, 0)).toString(),
            colon < 0 ? QString() : text.sliced(colon + 1).toString()};
}

// What a peer calls itself, as one line. The name is kept whole (the frame's cap bounds it): its
// chat comes under the name as it was given, and a name cut here would not be the opponent's.
// Where a name is shown or names a file, it is cut there.
QString peerName(QStringView text)
{
    QString name = text.toString();
    // Each UTF-16 unit below 0x20 (tab, line breaks and the other control characters) becomes a
    // blank, so "A\tB" becomes "A B"; nothing at 0x20 or above is touched.
    for (QChar &c : name)
        if (c.unicode() < 0x20)
            c = u' ';
    return name;
}

QStringView firstPiece(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    return colon < 0 ? text : text.first(colon);
}

// T, "~" and a flag.
template <class M> std::optional<Message> numberAndFlag(QStringView fields, QChar separator)
{
    // Control uses ":" and Face and Side use "~". Only the first separator splits, so "5~1~x"
    // leaves "1~x" as the flag, which flag turns away.
    const auto parts = splitAt(fields, separator);
    if (!parts)
        return std::nullopt;
    const auto n = tableNumber(parts->first);
    const auto on = flag(parts->second);
    if (!n || !on)
        return std::nullopt;
    return M{*n, *on};
}

// T, "~" and two whole numbers around ":".
template <class M> std::optional<Message> numberAndPair(QStringView fields)
{
    const auto parts = splitAt(fields, u'~');
    // The second split looks only at what follows the first "~": "7~120:-3" gives 7, 120 and -3.
    const auto pair = parts ? splitAt(parts->second, u':') : std::nullopt;
    if (!pair)
        return std::nullopt;
    const auto n = tableNumber(parts->first);
    const auto a = wholeNumberOf(pair->first);
    const auto b = wholeNumberOf(pair->second);
    if (!n || !a || !b)
        return std::nullopt;
    // Assigned, not braced: a place is a double, and a whole number always fits it.
    M message{};
    // The binding needs M to have exactly three members in the order table number, first, second;
    // Place and ZoneCell both do.
    auto &[number, first, second] = message;
    number = *n;
    first = *a;
    second = *b;
    return message;
}

// T, "~" and a card's name and set.
template <class M> std::optional<Message> numberAndCard(QStringView fields)
{
    const auto parts = splitAt(fields, u'~');
    if (!parts)
        return std::nullopt;
    const auto n = tableNumber(parts->first);
    if (!n)
        return std::nullopt;
    // The card part never fails. An empty or colon-less part still yields a message, with an empty
    // name and set.
    auto [name, set] = nameAndSet(parts->second);
    return M{*n, std::move(name), std::move(set)};
}

template <class M> std::optional<Message> numberOnly(QStringView fields)
{
    if (const auto n = tableNumber(fields))
        return M{*n};
    return std::nullopt;
}

template <class M> std::optional<Message> heldNumber(QStringView fields)
{
    // No table range applies here; the value is whatever heldWholeNumberOf accepts.
    if (const auto value = heldWholeNumberOf(fields))
        return M{*value};
    return std::nullopt;
}

Graveyard graveyardOf(QStringView list)
{
    Graveyard grave;
    // True only for an empty field list. A list such as "<x" whose pieces are all dropped still
    // counts as something sent.
    grave.nothingSent = list.isEmpty();
    for (const QStringView piece : list.tokenize(u'<', Qt::SkipEmptyParts)) {
        // The set ends at the first blank, and the name keeps any later blanks: "<ABC Big Stone"
        // gives set "ABC" and name "Big Stone".
        const qsizetype blank = piece.indexOf(u' ');
        if (blank >= 0)
            grave.entries.append(
                {piece.first(blank).toString(), piece.sliced(blank + 1).toString()});
    }
    return grave;
}

ResyncEnd resyncEndOf(QStringView list)
{
    ResyncEnd end;
    for (const QStringView piece : list.tokenize(u',', Qt::SkipEmptyParts)) {
        // The cap counts only kept numbers, so the list holds at most MaxTableNo entries; pieces
        // that fail tableNumber are skipped without counting.
        if (end.receiverHolds.size() >= MaxTableNo)
            break;
        if (const auto n = tableNumber(piece))
            end.receiverHolds.append(*n);
    }
    return end;
}

Hello helloOf(QStringView fields)
{
    const QStringView given = firstPiece(fields);
    // The version is the second piece. "Ann:5:resume" gives "5", and "Ann" alone gives an empty
    // text, which leaves version unset unless IsWholeNumber accepts it.
    const QString versionText = given.size() < fields.size()
                                    ? firstPiece(fields.sliced(given.size() + 1)).toString()
                                    : QString();
    Hello hello{peerName(given), std::nullopt};
    if (IsWholeNumber(versionText))
        hello.version = toWholeNumber(versionText);
    // The name is the first piece and the version the second; later pieces are looked at one
    // by one (a name cannot hold ":", so none of them is part of it).
    const QList<QStringView> pieces = fields.split(u':');
    // Starting at 2 skips the name and version pieces, so "resume" counts wherever it comes later,
    // as in "Ann:5:other:resume".
    for (qsizetype i = 2; i < pieces.size(); ++i)
        if (pieces[i] == ResumePiece)
            hello.resumable = true;
    return hello;
}

std::optional<Message> seatsOf(QStringView fields)
{
    // "20:18:1:3:Ann:Bo" gives 20 and 18 life points, the client's phase lit and phase 3. Fewer
    // than six pieces, or a phase outside 0..7, gives nothing, and pieces past the sixth are
    // ignored.
    const QList<QStringView> pieces = fields.split(u':');
    if (pieces.size() < 6)
        return std::nullopt;
    const auto host = heldWholeNumberOf(pieces[0]);
    const auto client = heldWholeNumberOf(pieces[1]);
    const auto clients = flag(pieces[2]);
    const auto phase = wholeNumberOf(pieces[3]);
    if (!host || !client || !clients || !phase || *phase < 0 || *phase > 7)
        return std::nullopt;
    return Seats{*host, *client, *clients, *phase, peerName(pieces[4]), peerName(pieces[5])};
}

std::optional<Message> chatOf(QStringView fields)
{
    const qsizetype open = fields.indexOf(u'<');
    const qsizetype close = fields.indexOf(u'>');
    // Both positions are first occurrences, so "a>b<c>" fails: its first ">" (1) comes before its
    // "<" (3). "<Ann> hi" gives speaker "Ann" and afterSpeaker " hi".
    if (open < 0 || close <= open)
        return std::nullopt;
    return Chat{fields.sliced(open + 1, close - open - 1).toString(),
                fields.sliced(close + 1).toString()};
}

// kind is an index from kindOfBody. Kinds without fields (AskGraveyard, SoftReset, the bare link
// codes, TableAfresh) accept any text after the code, while TableMap, the secrets and WatcherHello
// keep the text unchecked.
std::optional<Message> fieldsOf(std::size_t kind, QStringView fields)
{
    switch (kind) {
    case kindOf<AddCounter>():
        return numberOnly<AddCounter>(fields);
    case kindOf<RemoveCounter>():
        return numberOnly<RemoveCounter>(fields);
    case kindOf<Control>():
        return numberAndFlag<Control>(fields, u':');
    case kindOf<Phase>():
        return heldNumber<Phase>(fields);
    case kindOf<TableMap>():
        return TableMap{fields.toString()};
    case kindOf<Face>():
        return numberAndFlag<Face>(fields, u'~');
    case kindOf<Side>():
        return numberAndFlag<Side>(fields, u'~');
    case kindOf<Place>():
        return numberAndPair<Place>(fields);
    case kindOf<ZoneCell>():
        return numberAndPair<ZoneCell>(fields);
    case kindOf<PutDown>():
        return numberAndCard<PutDown>(fields);
    case kindOf<RemoveCard>():
        return numberOnly<RemoveCard>(fields);
    case kindOf<AskIdentity>():
        return numberOnly<AskIdentity>(fields);
    case kindOf<Identity>():
        return numberAndCard<Identity>(fields);
    case kindOf<LifePoints>():
        return heldNumber<LifePoints>(fields);
    case kindOf<AskGraveyard>():
        return AskGraveyard{};
    case kindOf<Graveyard>():
        return graveyardOf(fields);
    case kindOf<Hello>():
        return helloOf(fields);
    case kindOf<WatcherHello>():
        return WatcherHello{peerName(fields)};
    case kindOf<Chat>():
        return chatOf(fields);
    case kindOf<SoftReset>():
        return SoftReset{};
    case kindOf<LinkAlive>():
        return LinkAlive{};
    case kindOf<LinkBye>():
        return LinkBye{};
    case kindOf<LinkSecret>():
        return LinkSecret{fields.toString()};
    case kindOf<LinkResume>():
        return LinkResume{fields.toString()};
    case kindOf<LinkResumed>():
        return LinkResumed{};
    case kindOf<LinkGiveUp>():
        return LinkGiveUp{fields.toString()};
    case kindOf<ResyncBegin>():
        if (const auto fromClient = flag(fields))
            return ResyncBegin{*fromClient};
        return std::nullopt;
    case kindOf<ResyncEnd>():
        return resyncEndOf(fields);
    case kindOf<TableAfresh>():
        return TableAfresh{};
    case kindOf<Seats>():
        return seatsOf(fields);
    default:
        return std::nullopt;
    }
}

// Merges the lambdas into one visitor, so std::visit picks the lambda whose parameter matches the
// held type; the guide lets the braces deduce F.
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

Chat chatLine(const QString &speaker, const QString &escapedText)
{
    // The blank before the text makes chatOf's afterSpeaker start with a blank, as a duellist's
    // line does.
    return {speaker, u' ' + escapedText};
}

QString encode(const Message &message)
{
    // Text fields are written as they are. A card name holding ":" still comes back whole, because
    // nameAndSet splits at the last colon and a set code holds none.
    return std::visit(
        Overloaded{
            [](const AddCounter &m) { return head<AddCounter>() + number(m.tableNo); },
            [](const RemoveCounter &m) { return head<RemoveCounter>() + number(m.tableNo); },
            [](const Control &m) {
                return head<Control>() + number(m.tableNo) + u':' + flagText(m.senderTakes);
            },
            [](const Phase &m) { return head<Phase>() + number(m.phase); },
            [](const TableMap &m) { return head<TableMap>() + m.inUse; },
            [](const Face &m) {
                return head<Face>() + number(m.tableNo) + u'~' + flagText(m.faceDown);
            },
            [](const Side &m) {
                return head<Side>() + number(m.tableNo) + u'~' + flagText(m.horizontal);
            },
            [](const Place &m) {
                return head<Place>() + number(m.tableNo) + u'~' + twipText(m.left) + u':' +
                       twipText(m.top);
            },
            [](const ZoneCell &m) {
                return head<ZoneCell>() + number(m.tableNo) + u'~' + number(m.row) + u':' +
                       number(m.column);
            },
            [](const PutDown &m) {
                return head<PutDown>() + number(m.tableNo) + u'~' + m.name + u':' + m.set;
            },
            [](const RemoveCard &m) { return head<RemoveCard>() + number(m.tableNo); },
            [](const AskIdentity &m) { return head<AskIdentity>() + number(m.tableNo); },
            [](const Identity &m) {
                return head<Identity>() + number(m.tableNo) + u'~' + m.name + u':' + m.set;
            },
            [](const LifePoints &m) { return head<LifePoints>() + number(m.value); },
            // The asker's field carries nothing; a placeholder keeps it non-empty.
            [](const AskGraveyard &) { return head<AskGraveyard>() + u'x'; },
            [](const Graveyard &m) {
                // With no entries the body is "rg~" alone, which graveyardOf reads back with
                // nothingSent set. Each entry writes its set before its name, the order
                // graveyardOf splits at the first blank.
                QString body = head<Graveyard>();
                for (const GraveEntry &e : m.entries)
                    body += u'<' + e.set + u' ' + e.name;
                return body;
            },
            [](const Hello &m) {
                // The pieces go in the order helloOf reads them: name, then version, then
                // "resume", as in "mi~Ann:5:resume".
                QString body = head<Hello>() + m.name;
                if (m.version)
                    body += u':' + number(*m.version);
                if (m.resumable)
                    body += u':' + ResumePiece.toString();
                return body;
            },
            [](const WatcherHello &m) { return head<WatcherHello>() + m.name; },
            [](const Chat &m) { return head<Chat>() + u'<' + m.speaker + u'>' + m.afterSpeaker; },
            [](const SoftReset &) { return head<SoftReset>(); },
            [](const LinkAlive &) { return head<LinkAlive>(); },
            [](const LinkBye &) { return head<LinkBye>(); },
            [](const LinkSecret &m) { return head<LinkSecret>() + m.half; },
            [](const LinkResume &m) { return head<LinkResume>() + m.secret; },
            [](const LinkResumed &) { return head<LinkResumed>(); },
            [](const LinkGiveUp &m) { return head<LinkGiveUp>() + m.secret; },
            [](const ResyncBegin &m) { return head<ResyncBegin>() + flagText(m.fromClient); },
            [](const ResyncEnd &m) {
                // "zz~3,7,12"; an empty list gives "zz~", which reads back as no numbers.
                QStringList numbers;
                for (const int n : m.receiverHolds)
                    numbers << number(n);
                return head<ResyncEnd>() + numbers.join(u',');
            },
            [](const TableAfresh &) { return head<TableAfresh>(); },
            [](const Seats &m) {
                // The six pieces are written in the order seatsOf reads them by index, the names
                // last.
                return head<Seats>() + number(m.hostLifePoints) + u':' +
                       number(m.clientLifePoints) + u':' + flagText(m.clientsPhase) + u':' +
                       number(m.phase) + u':' + m.hostName + u':' + m.clientName;
            },
        },
        message);
}

namespace {
// The kind of the body's code, without reading its fields.
std::optional<std::size_t> kindOfBody(QStringView body)
{
    // The code is lower-cased first, so "CO~" matches "co"; a body without "~" has no kind.
    const qsizetype tilde = body.indexOf(u'~');
    if (tilde < 0)
        return std::nullopt;
    const QString code = body.first(tilde).toString().toLower();
    for (std::size_t kind = 0; kind < KindCount; ++kind)
        if (code == Codes[kind])
            return kind;
    return std::nullopt;
}
} // namespace

Parsed parse(QStringView body)
{
    const std::optional<std::size_t> kind = kindOfBody(body);
    if (!kind)
        return {};
    // The fields start after the same first "~" that kindOfBody found: "fc~4~1" gives the Face
    // kind and the fields "4~1".
    return {kind, fieldsOf(*kind, body.sliced(body.indexOf(u'~') + 1))};
}

bool isLinkKind(std::size_t kind)
{
    // Rests on LinkAlive to LinkGiveUp sitting together in Message, so the range also takes in
    // LinkBye, LinkSecret, LinkResume and LinkResumed. ResyncBegin and ResyncEnd come after it and
    // are not link kinds.
    return (kind >= kindOf<LinkAlive>() && kind <= kindOf<LinkGiveUp>()) ||
           kind == kindOf<TableAfresh>() || kind == kindOf<Seats>();
}

bool isLinkBody(QStringView body)
{
    // An unknown code or a body without "~" is no link body.
    const std::optional<std::size_t> kind = kindOfBody(body);
    return kind && isLinkKind(*kind);
}

} // namespace wire
} // namespace tavlora
