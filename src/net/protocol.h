#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <type_traits>
#include <variant>

namespace tavlora {

// The decimal form of a single-precision number, as places on the table are sent ("100",
// "1234.5").
QString twipText(double value);

// The messages two programs exchange: one type per code with its fields, one encoder producing
// the body ("code~fields", without framing) and one parser that takes a body apart and checks
// each field. A parsed message holds only values that passed: a table number within
// 0..MaxTableNo, flags from "0" or "1", whole numbers as a peer may write them (1234.5 rounds
// to even). What a field means for the table is for the handler to judge.
namespace wire {

constexpr int MaxTableNo = 120;

struct AddCounter { // "ac~T"
    int tableNo = 0;
    friend bool operator==(const AddCounter &, const AddCounter &) = default;
};
struct RemoveCounter { // "r2~T"
    int tableNo = 0;
    friend bool operator==(const RemoveCounter &, const RemoveCounter &) = default;
};
struct Control { // "co~T:F": F "1" when the sender takes card T, "0" when it gives it away
    int tableNo = 0;
    bool senderTakes = false;
    friend bool operator==(const Control &, const Control &) = default;
};
struct Phase { // "cp~N"
    int phase = 0;
    friend bool operator==(const Phase &, const Phase &) = default;
};
struct TableMap { // "dg~" and one "0" or "1" per table number of the sender's half
    QString inUse;
    friend bool operator==(const TableMap &, const TableMap &) = default;
};
struct Face { // "fc~T~V": V "1" face down
    int tableNo = 0;
    bool faceDown = false;
    friend bool operator==(const Face &, const Face &) = default;
};
struct Side { // "vh~T~V": V "1" horizontal
    int tableNo = 0;
    bool horizontal = false;
    friend bool operator==(const Side &, const Side &) = default;
};
struct Place { // "mv~T~LEFT:TOP", in twips
    int tableNo = 0;
    double left = 0;
    double top = 0;
    friend bool operator==(const Place &, const Place &) = default;
};
struct ZoneCell { // "m2~T~ROW:COLUMN"
    int tableNo = 0;
    int row = 0;
    int column = 0;
    friend bool operator==(const ZoneCell &, const ZoneCell &) = default;
};
struct PutDown { // "lc~T~NAME:SET"; a name may hold ":", a set code never does
    int tableNo = 0;
    QString name;
    QString set;
    friend bool operator==(const PutDown &, const PutDown &) = default;
};
struct RemoveCard { // "rc~T"
    int tableNo = 0;
    friend bool operator==(const RemoveCard &, const RemoveCard &) = default;
};
struct AskIdentity { // "si~T"
    int tableNo = 0;
    friend bool operator==(const AskIdentity &, const AskIdentity &) = default;
};
struct Identity { // "ii~T~NAME:SET"
    int tableNo = 0;
    QString name;
    QString set;
    friend bool operator==(const Identity &, const Identity &) = default;
};
struct LifePoints { // "nl~N"; held within the range heldWholeNumberOf keeps
    int value = 0;
    friend bool operator==(const LifePoints &, const LifePoints &) = default;
};
struct AskGraveyard { // "sg~x"; whatever follows the code is ignored
    friend bool operator==(const AskGraveyard &, const AskGraveyard &) = default;
};
struct GraveEntry {
    QString set;
    QString name;
    friend bool operator==(const GraveEntry &, const GraveEntry &) = default;
};
struct Graveyard { // "rg~" and "<" SET " " NAME per card
    // The pieces with a blank in them, in order; the others are no card.
    QList<GraveEntry> entries;
    // Nothing at all followed the code (an empty graveyard), as against pieces that are no card.
    bool nothingSent = false;
    friend bool operator==(const Graveyard &, const Graveyard &) = default;
};
struct Hello { // "mi~NAME:VERSION"; pieces after the version are left for later programs
    QString name;
    std::optional<qint16> version;
    // "mi~NAME:VERSION:resume": the sender can take a dropped duel up again (a program that
    // does not know the piece ignores it).
    bool resumable = false;
    friend bool operator==(const Hello &, const Hello &) = default;
};
struct WatcherHello { // "wi~NAME"
    QString name;
    friend bool operator==(const WatcherHello &, const WatcherHello &) = default;
};
struct Chat { // "ch~<SPEAKER> TEXT", TEXT escaped
    // Between the first "<" and the first ">".
    QString speaker;
    // Everything after that ">", still escaped (a duellist's line starts with a blank).
    QString afterSpeaker;
    friend bool operator==(const Chat &, const Chat &) = default;
};
struct SoftReset { // "sr~"
    friend bool operator==(const SoftReset &, const SoftReset &) = default;
};

// The link between two programs that both said "resume" in their handshake. These codes are
// this program's own (a peer that does not know them ignores them); they go to the opponent
// alone, are never relayed to a watcher and never written to the duel log.
struct LinkAlive { // "za~": the link is alive, sent while nothing else is
    friend bool operator==(const LinkAlive &, const LinkAlive &) = default;
};
struct LinkBye { // "zb~": the sender ends the duel on purpose; the close that follows is no drop
    friend bool operator==(const LinkBye &, const LinkBye &) = default;
};
struct LinkSecret { // "zs~HEX": the sender's half of the secret a returning program shows
    QString half;
    friend bool operator==(const LinkSecret &, const LinkSecret &) = default;
};
struct LinkResume { // "zr~HEX": a returning client's first message, the whole secret
    QString secret;
    friend bool operator==(const LinkResume &, const LinkResume &) = default;
};
struct LinkResumed { // "zo~": the host took the returning client back
    friend bool operator==(const LinkResumed &, const LinkResumed &) = default;
};
struct LinkGiveUp { // "zq~HEX": a waiting client gave up; the whole secret, as in "zr~"
    QString secret;
    friend bool operator==(const LinkGiveUp &, const LinkGiveUp &) = default;
};
// After a resume each side describes its own cards afresh with the table's messages between
// these two; the other side forgets what it held of them first.
struct ResyncBegin { // "zy~F": F "1" when the client's cards follow, "0" the host's
    // A watcher hears both duellists' resyncs and takes whose cards to forget from this.
    bool fromClient = false;
    friend bool operator==(const ResyncBegin &, const ResyncBegin &) = default;
};
struct ResyncEnd { // "zz~T,T,...": the cards the sender takes the receiver to hold
    // At most MaxTableNo numbers; a piece that is no table number is skipped.
    QList<int> receiverHolds;
    friend bool operator==(const ResyncEnd &, const ResyncEnd &) = default;
};
// To its own watcher alone, once a resume is over: the whole table follows, as the duellist
// has it now; the watcher forgets what it held.
struct TableAfresh { // "zt~"; whatever follows the code is ignored
    friend bool operator==(const TableAfresh &, const TableAfresh &) = default;
};

// To its own watcher alone, as the watcher is greeted and after every change: who sits where, their
// life points and whose phase is lit, which the table's own messages do not tell a watcher.
struct Seats { // "zw~HOSTLP:CLIENTLP:S:N:HOSTNAME:CLIENTNAME"; pieces after these are left
    int hostLifePoints = 0;
    int clientLifePoints = 0;
    // S "1": the lit phase is the client's.
    bool clientsPhase = false;
    // N: the lit phase label, 1..6, 7 for that duellist's turn without a phase, 0 for none.
    int phase = 0;
    QString hostName;
    QString clientName;
    friend bool operator==(const Seats &, const Seats &) = default;
};

using Message =
    std::variant<AddCounter, RemoveCounter, Control, Phase, TableMap, Face, Side, Place, ZoneCell,
                 PutDown, RemoveCard, AskIdentity, Identity, LifePoints, AskGraveyard, Graveyard,
                 Hello, WatcherHello, Chat, SoftReset, LinkAlive, LinkBye, LinkSecret, LinkResume,
                 LinkResumed, LinkGiveUp, ResyncBegin, ResyncEnd, TableAfresh, Seats>;

// The position of a message type in Message, which the dispatcher keys its handlers by.
template <class M, std::size_t I = 0> constexpr std::size_t kindOf()
{
    if constexpr (std::is_same_v<std::variant_alternative_t<I, Message>, M>)
        return I;
    else
        return kindOf<M, I + 1>();
}
constexpr std::size_t KindCount = std::variant_size_v<Message>;

// The body of a message.
QString encode(const Message &message);

// A chat line as this program sends it: the speaker, a blank and the escaped text.
Chat chatLine(const QString &speaker, const QString &escapedText);

struct Parsed {
    // The kind of the body's code (compared in any case); nothing for a body without "~" or with
    // a code this program does not know.
    std::optional<std::size_t> kind;
    // The message, when every field passed its check.
    std::optional<Message> message;
};
Parsed parse(QStringView body);

// A message of the link between the two programs (LinkAlive .. LinkGiveUp), or of a duellist to
// its own watcher (TableAfresh, Seats): the receiver's alone, never relayed, never logged.
bool isLinkKind(std::size_t kind);
bool isLinkBody(QStringView body);

} // namespace wire
} // namespace tavlora
