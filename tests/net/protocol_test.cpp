#include "net/protocol.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tavlora;
using namespace tavlora::wire;

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

} // namespace

// Every message this program sends comes back from the parser as it went in, byte for byte.
TEST(Protocol, EachMessageRoundTripsThroughItsBody)
{
    struct Case {
        Message message;
        const char *body;
    };
    const Case cases[] = {
        {AddCounter{7}, "ac~7"},
        {RemoveCounter{120}, "r2~120"},
        {Control{5, true}, "co~5:1"},
        {Control{61, false}, "co~61:0"},
        {Phase{3}, "cp~3"},
        {TableMap{QStringLiteral("0110")}, "dg~0110"},
        {Face{1, true}, "fc~1~1"},
        {Side{2, false}, "vh~2~0"},
        {Place{4, 1234, -15}, "mv~4~1234:-15"},
        {ZoneCell{9, 3, 6}, "m2~9~3:6"},
        {PutDown{0, QStringLiteral("back"), QStringLiteral("extras")}, "lc~0~back:extras"},
        {PutDown{8, QStringLiteral("A: B"), QStringLiteral("XY1")}, "lc~8~A: B:XY1"},
        {RemoveCard{60}, "rc~60"},
        {AskIdentity{11}, "si~11"},
        {Identity{12, QStringLiteral("Moth"), QStringLiteral("LOB")}, "ii~12~Moth:LOB"},
        {LifePoints{-250}, "nl~-250"},
        {AskGraveyard{}, "sg~x"},
        {Graveyard{{{QStringLiteral("LOB"), QStringLiteral("Moth")},
                    {QStringLiteral("X"), QStringLiteral("Two Words")}},
                   false},
         "rg~<LOB Moth<X Two Words"},
        {Graveyard{{}, true}, "rg~"},
        {Hello{QStringLiteral("Ann"), 6}, "mi~Ann:6"},
        {Hello{QStringLiteral("Ann"), std::nullopt}, "mi~Ann"},
        {WatcherHello{QStringLiteral("Cy:1")}, "wi~Cy:1"},
        {chatLine(QStringLiteral("Ann"), QStringLiteral("a%tilde%b")), "ch~<Ann> a%tilde%b"},
        {SoftReset{}, "sr~"},
        {Hello{QStringLiteral("Ann"), 5, true}, "mi~Ann:5:resume"},
        {LinkAlive{}, "za~"},
        {LinkBye{}, "zb~"},
        {LinkSecret{QStringLiteral("0f3a")}, "zs~0f3a"},
        {LinkResume{QStringLiteral("0f3a9b")}, "zr~0f3a9b"},
        {LinkResumed{}, "zo~"},
        {LinkGiveUp{QStringLiteral("ab12")}, "zq~ab12"},
        {ResyncBegin{false}, "zy~0"},
        {ResyncBegin{true}, "zy~1"},
        {ResyncEnd{}, "zz~"},
        {TableAfresh{}, "zt~"},
        {ResyncEnd{{3, 17, 120}}, "zz~3,17,120"},
        {Seats{7000, 8000, true, 3, QStringLiteral("Ann"), QStringLiteral("Bob")},
         "zw~7000:8000:1:3:Ann:Bob"},
    };
    for (const Case &c : cases) {
        const QString body = QString::fromLatin1(c.body);
        EXPECT_EQ(text(encode(c.message)), c.body);
        const Parsed parsed = parse(body);
        ASSERT_TRUE(parsed.message) << c.body;
        EXPECT_EQ(parsed.kind, c.message.index()) << c.body;
        EXPECT_TRUE(*parsed.message == c.message) << c.body;
    }
}

// What a peer may send besides this program's own forms: each body is read as the message on the
// right, or (nothing) refused with its code still known.
TEST(Protocol, ReadsTheOddFormsAPeerSendsAndRefusesBadFields)
{
    struct Case {
        const char *body;
        std::optional<Message> message;
    };
    const Case cases[] = {
        // The code in any case; places and numbers with a fraction round half to even.
        {"NL~8000", LifePoints{8000}},
        {"Fc~3~0", Face{3, false}},
        {"mv~4~1234.5:100.5", Place{4, 1234, 100}},
        {"mv~4~ 12 :7", Place{4, 12, 7}},
        {"ac~2.5", AddCounter{2}},
        {"cp~99", Phase{99}},
        {"nl~99999999", LifePoints{100000}},
        // Table numbers 0..120 only, as whole numbers.
        {"ac~121", std::nullopt},
        {"ac~-1", std::nullopt},
        {"rc~1e2", std::nullopt},
        {"si~", std::nullopt},
        {"si~0x10", std::nullopt},
        // Flags are "0" or "1", nothing else.
        {"fc~3~2", std::nullopt},
        {"vh~3~ 1", std::nullopt},
        {"co~3:1:1", std::nullopt},
        {"co~3~1", std::nullopt},
        // Missing fields.
        {"fc~3", std::nullopt},
        {"mv~4~100", std::nullopt},
        {"m2~4~1:", std::nullopt},
        {"lc~5", std::nullopt},
        {"nl~", std::nullopt},
        {"cp~three", std::nullopt},
        // A name and set split at the last ":"; without one there is neither.
        {"lc~5~Moth", PutDown{5, QString(), QString()}},
        {"ii~6~Moth", Identity{6, QString(), QString()}},
        {"ii~6~a:b:c", Identity{6, QStringLiteral("a:b"), QStringLiteral("c")}},
        {"lc~5~", PutDown{5, QString(), QString()}},
        // Pieces after the version are a later program's; a version that is no number is none.
        {"mi~Zed:7:extra:more", Hello{QStringLiteral("Zed"), 7}},
        {"mi~Zed:7:extra:resume", Hello{QStringLiteral("Zed"), 7, true}},
        {"mi~resume:7", Hello{QStringLiteral("resume"), 7}},
        {"mi~Zed:new", Hello{QStringLiteral("Zed"), std::nullopt}},
        {"mi~Z\r\nd:5", Hello{QStringLiteral("Z  d"), 5}},
        {"mi~", Hello{}},
        {"wi~W\tx", WatcherHello{QStringLiteral("W x")}},
        // The speaker lies between the first "<" and the first ">" of the fields.
        {"CH~xx<Bob>hi>there", Chat{QStringLiteral("Bob"), QStringLiteral("hi>there")}},
        {"ch~<Bob>", Chat{QStringLiteral("Bob"), QString()}},
        {"ch~<Bob hi", std::nullopt},
        {"ch~>Bob< hi", std::nullopt},
        {"ch~", std::nullopt},
        // Fields that carry nothing are not read.
        {"SG~", AskGraveyard{}},
        {"sr~anything", SoftReset{}},
        {"dg~", TableMap{}},
        // The cards the receiver holds: a piece that is no table number is skipped.
        {"zz~1", ResyncEnd{{1}}},
        {"zz~x", ResyncEnd{}},
        {"zz~3,,x,121,-1,a7,17,", ResyncEnd{{3, 17}}},
        // Whose cards a resync describes, the host's or the client's, must be said.
        {"zy~", std::nullopt},
        {"zy~2", std::nullopt},
        // Pieces without a blank are no card; a list of them is still a list.
        {"rg~<<nope<S N", Graveyard{{{QStringLiteral("S"), QStringLiteral("N")}}, false}},
        {"rg~<<", Graveyard{{}, false}},
        // The seats: life points held as "nl~" holds them, a phase label 0..7, pieces after the
        // names left for later programs; a field missing or out of range refuses the whole.
        {"zw~-5:99999999:0:7:A:B:later",
         Seats{-5, 100000, false, 7, QStringLiteral("A"), QStringLiteral("B")}},
        {"zw~1:2:1:0:A\tx:", Seats{1, 2, true, 0, QStringLiteral("A x"), QString()}},
        {"zw~1:2:1:8:A:B", std::nullopt},
        {"zw~1:2:2:1:A:B", std::nullopt},
        {"zw~1:2:1:1:A", std::nullopt},
        {"zw~x:2:1:1:A:B", std::nullopt},
    };
    for (const Case &c : cases) {
        const Parsed parsed = parse(QString::fromLatin1(c.body));
        EXPECT_TRUE(parsed.kind) << c.body;
        EXPECT_EQ(parsed.message.has_value(), c.message.has_value()) << c.body;
        if (parsed.message && c.message) {
            EXPECT_TRUE(*parsed.message == *c.message)
                << c.body << " read as " << text(encode(*parsed.message));
        }
    }
    // No "~", or a code this program does not know: not a message at all.
    for (const char *body : {"nl", "", "~nl", "qq~1", "n~1", "nlx~1", "\u017fi~1"})
        EXPECT_FALSE(parse(QString::fromUtf8(body)).kind) << body;
}

// A peer's list of held cards is read no further than one entry per table number.
TEST(Protocol, AResyncEndListsAtMostOneEntryPerTableNumber)
{
    QStringList numbers;
    for (int i = 0; i < 2 * MaxTableNo; ++i)
        numbers << QString::number(i % MaxTableNo + 1);
    const Parsed parsed = parse(QStringLiteral("zz~") + numbers.join(u','));
    ASSERT_TRUE(parsed.message);
    const auto &end = std::get<ResyncEnd>(*parsed.message);
    EXPECT_EQ(end.receiverHolds.size(), MaxTableNo);
    EXPECT_EQ(end.receiverHolds.back(), MaxTableNo);
}

TEST(Protocol, OnlyTheLinksOwnCodesStayBetweenTheTwoPrograms)
{
    for (const char *body : {"za~", "ZB~", "zs~00ff", "zr~00ff", "zo~", "zw~1:2:0:1:A:B"})
        EXPECT_TRUE(isLinkBody(QString::fromLatin1(body))) << body;
    // A resync describes the table, which a watcher follows too.
    for (const char *body : {"zy~", "zz~", "mi~Ann:5:resume", "ch~<Ann> zb~", "sr~", "za"})
        EXPECT_FALSE(isLinkBody(QString::fromLatin1(body))) << body;
}
