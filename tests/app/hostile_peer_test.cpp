// A duellist hosting a duel against a raw socket that sends whatever it likes: numbers out of
// range, fields that are no numbers, path-like names, floods, frames that never end and noise.
// After each case a plain message must still take effect, the receiving side must hold no more
// than its cap, and the table must be as the case allows.

#include "chat/log_colors.h"
#include "net/frame.h"
#include "net/frame_reader.h"
#include "support/test_support.h"
#include "table/card_viewer.h"
#include "table/field_actions.h"
#include "table/message_handlers.h"
#include "table/play_actions.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

using namespace tavlora;
using namespace tavlora::test;

namespace {

// The host's cards: one face up on the table, the others hidden from the opponent.
const QString ShownCard = QStringLiteral("Pale Moth");
constexpr int ShownNo = 3;
const QString FaceDownCard = QStringLiteral("Unity Loom");
constexpr int FaceDownNo = 4;
const QString HandCard = QStringLiteral("Gale Sparrow");
const QStringList DeckCards{"Mirrorfin Carp", "Lumenmote Sprite", "Barrowtender Ghoul"};
// An opponent's number (the host's run ends below it).
constexpr int TheirNo = 70;

QString number(qint64 n)
{
    return QString::number(n);
}

QByteArray frames(const QStringList &bodies)
{
    QByteArray bytes;
    for (const QString &body : bodies)
        bytes += Frame::frameFor(body);
    return bytes;
}

// What one table number shows: its record and everything its slot paints.
using NumberState =
    std::tuple<CardRecord, bool, bool, QRect, QString, bool, QString, bool, QColor, QColor>;

class HostilePeer : public testing::Test {
protected:
    TestProgram program;
    AppContext &ctx = *program.ctx;
    std::unique_ptr<QTcpSocket> peer;
    QByteArray fromProgram;    // every byte the program sent to the peer
    qsizetype mostHeld = 0;    // the most the receive loop held after any arrival
    qsizetype largestRead = 0; // the largest piece read from the socket at once
    int sentinel = 1000;
    // The cards whose names must never reach the peer; a case that lets the peer look at one
    // takes it out.
    QStringList hidden = QStringList{FaceDownCard, HandCard} + DeckCards;

    void SetUp() override
    {
        program.copyBundledData();
        QVector<CardRecord> pile;
        for (const QString &name : DeckCards)
            pile.append(card(name, 11 + int(pile.size())));
        ctx.table.DeckCards().assign(pile);
        ctx.duel.setDrawCount(0);
        ctx.duel.setDeckLoaded(true);
        ctx.table.HandCards().append(card(HandCard, 10));

        // Connected after the context's own receiver: sees what it holds once it has read.
        QObject::connect(
            &ctx.session, &Session::received, &ctx, [this](Peer, const QByteArray &bytes) {
                largestRead = std::max(largestRead, bytes.size());
                mostHeld = std::max(mostHeld, ctx.connection.receiveLoop().reader().pending());
            });
        connectPeer();
        put(card(ShownCard, ShownNo), false);
        put(card(FaceDownCard, FaceDownNo), true);
        send(frames({"lc~" + number(TheirNo) + "~back:extras", "fc~" + number(TheirNo) + "~1"}));
        ASSERT_TRUE(stillWorks());
    }

    // A new duel with the raw peer: the program listens again and the peer calls.
    void connectPeer()
    {
        peer = connectOpponent(ctx);
        ASSERT_TRUE(peer);
        QObject::connect(peer.get(), &QTcpSocket::readyRead, peer.get(),
                         [this] { fromProgram += peer->readAll(); });
    }

    void dropPeer()
    {
        peer->abort();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ctx.session.opponentConnected(); }, 5000));
    }

    QStringList logLines() const
    {
        return ctx.log.document()->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    }

    CardRecord card(const QString &name, int tableNo) const
    {
        CardRecord record = ctx.cards.LoadCardInfo(QStringLiteral("lob"), name, false);
        record.tableNo = qint16(tableNo);
        return record;
    }

    void put(CardRecord record, bool faceDown)
    {
        record.faceDown = faceDown;
        PutCardOnTable(ctx.tablePlay, record, Origin::Own);
    }

    void send(const QByteArray &bytes)
    {
        peer->write(bytes);
        peer->flush();
    }

    // Everything sent so far has been read and handled.
    bool handled()
    {
        const int lp = ++sentinel;
        send(frames({"nl~" + number(lp)}));
        return QTest::qWaitFor([&] { return ctx.duel.OppLP() == lp; }, 60000);
    }

    qsizetype answersAboutShownCard() const
    {
        return fromProgram.count(Frame::frameFor("ii~" + number(ShownNo) + "~Pale Moth:lob"));
    }

    // A plain message after whatever came before takes effect, and the question about the card
    // shown face up is answered after every answer to what came before (a second later, so that
    // questions asked before do not use up the answers).
    bool stillWorks()
    {
        if (!handled())
            return false;
        program.clock.time = program.clock.time.addSecs(1);
        const qsizetype answers = answersAboutShownCard();
        send(frames({"si~" + number(ShownNo)}));
        return QTest::qWaitFor([&] { return answersAboutShownCard() > answers; }, 60000);
    }

    // The log's lines that read exactly so.
    QList<QTextBlock> linesReading(const QString &text) const
    {
        QList<QTextBlock> found;
        for (QTextBlock b = ctx.log.document()->begin(); b.isValid(); b = b.next())
            if (b.text() == text)
                found.append(b);
        return found;
    }

    std::vector<NumberState> numbers(int first, int last) const
    {
        std::vector<NumberState> states;
        const TableState &table = ctx.table;
        for (int n = first; n <= last; ++n) {
            const TableSlot &s = table.slot(n);
            states.emplace_back(table.TableCards().contains(n) ? table.TableCards()[n]
                                                               : CardRecord{},
                                s.loaded, s.visible, s.rect, s.nameCaption, s.nameVisible,
                                s.counterCaption, s.counterVisible, s.borderColor, s.backColor);
        }
        return states;
    }

    // The host's own numbers, its hand and (in any order: the deck may be shuffled) its pile.
    struct Own {
        std::vector<NumberState> table;
        QStringList hand;
        QStringList pile;
    };
    Own ownCards() const
    {
        QStringList hand;
        for (const CardRecord &c : ctx.table.HandCards().cards())
            hand.append(c.name);
        QStringList pile = pileNames(ctx.table);
        pile.sort();
        return {numbers(0, 59), hand, pile};
    }
    void expectOwnUnchanged(const Own &before) const
    {
        const Own now = ownCards();
        EXPECT_EQ(changed(before.table, now.table), QStringList());
        EXPECT_EQ(now.hand, before.hand);
        EXPECT_EQ(now.pile, before.pile);
    }

    auto wholeTable() const { return numbers(0, TableGeometry::MaxTableNo); }

    // The numbers whose state differs from before, with what they show now.
    static QStringList changed(const std::vector<NumberState> &before,
                               const std::vector<NumberState> &after)
    {
        QStringList numbers;
        for (size_t n = 0; n < before.size(); ++n)
            if (before[n] != after[n])
                numbers.append(number(qint64(n)) + u' ' + std::get<0>(after[n]).name.left(40) +
                               u' ' + std::get<4>(after[n]).left(40));
        return numbers;
    }

    // After a case: a plain message still works, nothing was held past the cap, no hidden card
    // was named to the peer.
    void expectUnharmed(const char *what)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(stillWorks());
        EXPECT_LE(mostHeld, FrameReader::MaxPending);
        EXPECT_LE(largestRead, Session::ReadBufferSize);
        EXPECT_TRUE(ctx.session.opponentConnected());
        for (const QString &name : hidden)
            EXPECT_FALSE(fromProgram.contains(name.toLatin1())) << name.toStdString();
    }
};

} // namespace

TEST_F(HostilePeer, MalformedMessagesChangeNothing)
{
    const auto before = wholeTable();
    // Out-of-range table numbers for every code that carries one.
    const QStringList withNumber{"lc~%1~Pale Moth:lob",
                                 "lc~%1~back:extras",
                                 "fc~%1~0",
                                 "vh~%1~1",
                                 "mv~%1~100:200",
                                 "m2~%1~1:1",
                                 "rc~%1",
                                 "ac~%1",
                                 "r2~%1",
                                 "co~%1:1",
                                 "co~%1:0",
                                 "si~%1",
                                 "SI~%1",
                                 "ii~%1~Pale Moth:lob"};
    QStringList bodies;
    // 4294967366 is 70 once cut to 32 bits.
    for (const char *n : {"-1", "121", "65535", "99999999", "-32768", "4294967366"})
        for (const QString &pattern : withNumber)
            bodies.append(pattern.arg(QString::fromLatin1(n)));
    // Fields that should be numbers and are not, aimed at the host's and the opponent's cards.
    for (const QString &n : {number(ShownNo), number(TheirNo)})
        bodies += QStringList{
            "fc~" + n + "~yes",     "fc~" + n + "~",      "vh~" + n + "~-0",
            "mv~" + n + "~a:b",     "mv~" + n + "~1e3:5", "mv~" + n + "~1:5x",
            "mv~" + n + "~99999:5", "m2~" + n + "~x:1",   "m2~" + n + "~1:1,5",
            "ac~" + n + "a",        "r2~0x" + n,          "co~" + n + ":x",
            "rc~" + n + ".0.0",     "si~" + n + "th",     "ii~" + n + "O~Pale Moth:lob"};
    bodies += QStringList{"fc~x~0", "lc~7 0~Pale Moth:lob", "lc~~Pale Moth:lob", "cp~x", "~", "x"};
    // No "~" after the code.
    bodies += QStringList{"lc70Pale Moth:lob",
                          "lc",
                          "fc3",
                          "fc 3 0",
                          "mv3100:100",
                          "m2",
                          "rc70",
                          "ac3",
                          "r23",
                          "co3:1",
                          "si3",
                          "si4",
                          "ii70",
                          "cp3",
                          "rg",
                          "sg",
                          "ch<Bob> hi",
                          "dg"};
    send(frames(bodies));
    expectUnharmed("malformed");
    EXPECT_EQ(changed(before, wholeTable()), QStringList());
}

TEST_F(HostilePeer, NamesFromTheWireNeverBecomePathsOrMarkup)
{
    const auto own = ownCards();
    const QString huge(60000, u'A');
    const QStringList named{
        "Pale Moth:../../etc",  "Pale Moth:a/b", "Pale Moth:C:\\x",  "Pale Moth:..",
        "../../etc/passwd:lob", "a/b:lob",       "a\\b:lob",         "C:\\x:lob",
        "<b>x</b>:lob",         huge + ":lob",   "Pale Moth:" + huge};
    const auto isSafe = [](const QString &text) {
        return text.size() <= 120 && !text.contains(u'/') && !text.contains(u'\\') &&
               !text.contains(QStringLiteral("..")) && !text.contains(u'<');
    };
    for (const QString &name : named) {
        SCOPED_TRACE(name.left(40).toStdString());
        const qsizetype colon = name.lastIndexOf(u':');
        const QString set = name.sliced(colon + 1);
        const QString cardName = name.first(colon);
        send(frames({"lc~" + number(TheirNo) + "~" + name, "lc~71~back:extras", "ii~71~" + name,
                     "rg~<" + set + " " + cardName + "<lob Pale Moth"}));
        expectUnharmed("named");
        EXPECT_EQ(ctx.table.TableCards()[TheirNo].name, CardNames::Bad);
        EXPECT_EQ(ctx.table.slot(TheirNo).nameCaption, CardNames::Bad);
        EXPECT_EQ(ctx.table.TableCards()[71].name, CardNames::Bad);
        for (const auto &state : wholeTable()) {
            EXPECT_TRUE(isSafe(std::get<0>(state).name))
                << std::get<0>(state).name.left(40).toStdString();
            EXPECT_TRUE(isSafe(std::get<0>(state).set));
        }
        // The graveyard shows the one real card of the list and nothing of the rest.
        EXPECT_EQ(ctx.viewer.rows().size(), 1);
        for (const QString &row : ctx.viewer.rows())
            EXPECT_TRUE(isSafe(row)) << row.left(40).toStdString();
    }
    expectOwnUnchanged(own);
}

TEST_F(HostilePeer, FloodsAreReadThroughWithinTheCap)
{
    const auto own = ownCards();
    // 100k moves of one card in one write: the last one wins.
    QByteArray moves;
    for (int i = 0; i < 100000; ++i)
        moves += Frame::frameFor("mv~" + number(TheirNo) + '~' + number(i % 5000) + ':' +
                                 number(i % 3000));
    send(moves);
    expectUnharmed("100k moves");
    EXPECT_EQ(ctx.table.slot(TheirNo).rect.topLeft(), QPoint(99999 % 5000, 99999 % 3000));

    // 10 MB of counters added and taken away and table maps, in writes of uneven size.
    const QByteArray round =
        frames({"ac~71", "dg~" + QString(300, u'0'), "r2~71", "ac~71", "mv~71~10:20", "r2~71"});
    QByteArray flood;
    while (flood.size() < 10 * 1024 * 1024)
        flood += round;
    for (qsizetype at = 0; at < flood.size(); at += 777777)
        send(flood.mid(at, 777777));
    expectUnharmed("10 MB");
    EXPECT_EQ(ctx.table.TableCards()[71].counters, 0);
    EXPECT_EQ(ctx.table.slot(71).rect.topLeft(), QPoint(10, 20));
    expectOwnUnchanged(own);
}

TEST_F(HostilePeer, DataWithoutAnEndMarkerIsDiscardedAndTheStreamGoesOn)
{
    const auto before = wholeTable();
    const qsizetype fiveMb = 5 * 1024 * 1024;
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"an endless body", QByteArray("\xfe\xffxch~<Bob> ") + QByteArray(fiveMb, 'a')},
        {"start markers only", QByteArray("\xfe\xffxnl~1").repeated(fiveMb / 8)},
        {"no marker at all", QByteArray(3 * 1024 * 1024, 'z')},
        {"single marker bytes, never an end marker",
         QByteArray("\xfe\xffxlc~70~Pale Moth:lob\xfe").repeated(fiveMb / 25)},
    };
    for (const Case &c : cases) {
        ctx.log.clear();
        send(c.bytes);
        expectUnharmed(c.what);
        EXPECT_EQ(changed(before, wholeTable()), QStringList()) << c.what;
        EXPECT_TRUE(ctx.log.document()->toPlainText().contains(QStringLiteral("were discarded")))
            << c.what;
    }
}

TEST_F(HostilePeer, RandomBytesNeitherHarmTheTableNorStopTheStream)
{
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 64);
    std::uniform_int_distribution<int> chunk(1, 70000);
    const auto sendInChunks = [&](const QByteArray &bytes) {
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype size = chunk(random);
            send(bytes.mid(at, size));
            at += size;
        }
    };

    // Noise: whatever frames it happens to hold, none is a message of the program.
    const auto own = ownCards();
    QByteArray noise;
    for (int i = 0; i < 2 * 1024 * 1024; ++i)
        noise += char(byte(random));
    sendInChunks(noise);
    expectUnharmed("noise");
    expectOwnUnchanged(own);

    // Frames of every code with noise for fields: some may be valid messages (taking control of
    // a card, moving it), so only the program's health is checked.
    const char *codes[] = {"lc", "fc", "vh", "mv", "m2", "rc", "ac", "r2", "co", "si",
                           "ii", "nl", "cp", "sg", "rg", "ch", "dg", "mi", "wi"};
    QByteArray noisyFrames;
    for (int i = 0; i < 20000; ++i) {
        QByteArray body = QByteArray(codes[i % std::size(codes)]) + '~';
        for (int k = length(random); k > 0; --k)
            body += char(byte(random));
        noisyFrames += "\xfe\xffx" + body + "\xff\xfe";
    }
    sendInChunks(noisyFrames);
    expectUnharmed("noisy frames");
}

TEST_F(HostilePeer, NoHiddenCardIsEverNamedWhateverIsAsked)
{
    // Every number asked for, in every way, with the opponent flipping and turning the host's
    // cards in between.
    QStringList bodies;
    for (int n = -1; n <= 121; ++n)
        for (const char *pattern : {"si~%1", "SI~%1", "si~0%1", "si~%1~", "fc~%1~0", "si~%1",
                                    "co~%1:0", "si~%1", "vh~%1~1", "si~%1", "m2~%1~1:1", "si~%1"})
            bodies.append(QString::fromLatin1(pattern).arg(n));
    send(frames(bodies));
    expectUnharmed("asked");

    // stillWorks() proved the card shown face up is told: questions were read and answered.
}

TEST_F(HostilePeer, AHiddenCardTheOpponentMayHaveSeenIsNeverSilent)
{
    send(frames({"mi~Mallory:5"}));
    ASSERT_TRUE(handled());
    const QString taken = QStringLiteral("<Game> Mallory took control of your ") + FaceDownCard;
    const QByteArray sentBefore = fromProgram;
    // Taken, looked at (again and again) and given back in one write: nothing on the table would
    // ever show it.
    QStringList bodies{"co~" + number(FaceDownNo) + ":1"};
    for (int i = 0; i < 1000; ++i)
        bodies.append("si~" + number(FaceDownNo));
    bodies.append("co~" + number(FaceDownNo) + ":0");
    send(frames(bodies));
    ASSERT_TRUE(handled());
    // The peer learnt the card as it may, and nothing else: the line is this player's own.
    hidden.removeOne(FaceDownCard);
    EXPECT_EQ(linesReading(taken).size(), 1);
    const TableSlot &slot = ctx.table.slot(FaceDownNo);
    EXPECT_TRUE(ctx.table.TableCards()[FaceDownNo].controlled);
    EXPECT_EQ(slot.borderColor, TableColors::ownBorder());
    EXPECT_TRUE(slot.seenByOpponent);

    // Taken again, it reveals nothing new.
    send(frames({"co~" + number(FaceDownNo) + ":1", "si~" + number(FaceDownNo),
                 "co~" + number(FaceDownNo) + ":0"}));
    ASSERT_TRUE(handled());
    EXPECT_EQ(linesReading(taken).size(), 1);

    // Given away by this player (its own line says so) and given back: marked all the same.
    const QString given = QStringLiteral("Bramble Witch");
    constexpr int GivenNo = 5;
    put(card(given, GivenNo), true);
    ctx.duel.setActiveCard(GivenNo);
    ChangeOwnership(ctx.tablePlay);
    // A second later: the questions above used up this one's answers.
    program.clock.time = program.clock.time.addSecs(1);
    send(frames({"si~" + number(GivenNo), "co~" + number(GivenNo) + ":0"}));
    ASSERT_TRUE(handled());
    hidden.removeOne(given);
    EXPECT_TRUE(ctx.table.TableCards()[GivenNo].controlled);
    EXPECT_TRUE(ctx.table.slot(GivenNo).seenByOpponent);

    // Face up, everyone sees it: the mark has done its work.
    ctx.duel.setActiveCard(FaceDownNo);
    FlipCardOver(ctx.tablePlay);
    EXPECT_FALSE(ctx.table.slot(FaceDownNo).seenByOpponent);
    expectUnharmed("taken and given back");
    EXPECT_FALSE(fromProgram.mid(sentBefore.size()).contains("took control"));
}

TEST_F(HostilePeer, ChatInThisPlayersNameIsShownAsTheOpponents)
{
    ctx.user.UserName = QStringLiteral("**Ann");
    send(frames({"mi~Mallory:5"}));
    struct Case {
        const char *speaker;
        QColor colour;
    };
    const Case cases[] = {{"**Ann", LogColors::opponent()},  {"ann", LogColors::opponent()},
                          {"*A*NN*", LogColors::opponent()}, {"Mallory", LogColors::opponent()},
                          {"Game", LogColors::game()},       {"Watcher", QColor()}};
    QStringList bodies;
    for (const Case &c : cases)
        bodies.append(QStringLiteral("ch~<%1> hi").arg(QString::fromLatin1(c.speaker)));
    send(frames(bodies));
    expectUnharmed("chat");
    for (const Case &c : cases) {
        const QString line = QStringLiteral("<%1> hi").arg(QString::fromLatin1(c.speaker));
        const QList<QTextBlock> found = linesReading(line);
        ASSERT_EQ(found.size(), 1) << c.speaker;
        QTextCursor speaker(ctx.log.document());
        speaker.setPosition(found[0].position() + 1);
        speaker.setPosition(found[0].position() + 2, QTextCursor::KeepAnchor);
        const QTextCharFormat format = speaker.charFormat();
        if (c.colour.isValid())
            EXPECT_EQ(format.foreground().color(), c.colour) << c.speaker;
        else
            EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush)) << c.speaker;
    }
}

TEST_F(HostilePeer, TheLogKeepsItsNewestLinesAndTheirLinks)
{
    const QStringList named{ShownCard, QStringLiteral("Bramble Witch")};
    const int lines = DuelLog::MaxLogLines + 50;
    QStringList bodies;
    for (int i = 0; i < lines; ++i)
        bodies.append(
            QStringLiteral("ch~<Mallory> line %1 {card='%2' set='lob'}").arg(i).arg(named[i % 2]));
    send(frames(bodies));
    expectUnharmed("many lines");
    const QTextDocument &doc = *ctx.log.document();
    EXPECT_LE(doc.blockCount(), DuelLog::MaxLogLines + 1);
    EXPECT_LE(ctx.log.CardLinks().size(), DuelLog::MaxLogLines);
    const QTextBlock newest = doc.lastBlock().previous();
    const QString newestName = named[(lines - 1) % 2];
    EXPECT_EQ(newest.text(), QStringLiteral("<Mallory> line %1 %2").arg(lines - 1).arg(newestName));

    QSignalSpy shown(&ctx.log, &DuelLog::showCard);
    ctx.log.clickAt(newest.position() + int(newest.text().indexOf(newestName)) + 1);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().at(0).value<CardRecord>().name, newestName);
}

TEST_F(HostilePeer, RepaintingOneCardReadsItsPicturesOnce)
{
    const QString t = number(TheirNo);
    // Shown face up, upright and sideways: both pictures are made once.
    send(frames(
        {"lc~" + t + "~Pale Moth:lob", "fc~" + t + "~0", "vh~" + t + "~1", "vh~" + t + "~0"}));
    ASSERT_TRUE(handled());
    const QImage upright = ctx.table.slot(TheirNo).picture;
    ASSERT_FALSE(upright.isNull());
    // From now on a read of the art file would find nothing.
    ASSERT_TRUE(QFile::remove(program.path(QStringLiteral("images/lob/palemoth.gif"))));

    QStringList flood;
    for (int i = 0; i < 2500; ++i)
        flood += QStringList{"vh~" + t + "~1", "vh~" + t + "~0", "fc~" + t + "~0",
                             "ii~" + t + "~Pale Moth:lob"};
    send(frames(flood));
    expectUnharmed("repainted");
    EXPECT_TRUE(ctx.table.slot(TheirNo).picture == upright);
}

TEST_F(HostilePeer, QuestionsAreAnsweredAtABoundedRate)
{
    // Asked about another card than stillWorks() is, which waits for its own answer: everything
    // the program sent before it has arrived then.
    constexpr int AskedNo = 5;
    put(card(QStringLiteral("Bramble Witch"), AskedNo), false);
    ctx.table.GraveCards().append(card(QStringLiteral("Bramble Witch"), 20));
    struct Case {
        QString question;
        QByteArray answer;
    };
    const Case cases[] = {{"si~" + number(AskedNo), Frame::frameFor("ii~5~Bramble Witch:lob")},
                          {"sg~x", QByteArray("\xfe\xffxrg~")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.question.toStdString());
        const qsizetype before = fromProgram.count(c.answer);
        send(frames(QStringList(10000, c.question)));
        ASSERT_TRUE(stillWorks());
        const qsizetype answered = fromProgram.count(c.answer) - before;
        EXPECT_GT(answered, 0);
        EXPECT_LE(answered, MaxAnswersPerSecond);

        // stillWorks() moved the clock on a second: the question is answered again.
        send(frames({c.question}));
        ASSERT_TRUE(stillWorks());
        EXPECT_EQ(fromProgram.count(c.answer) - before, answered + 1);
    }
    expectUnharmed("asked often");
}

TEST_F(HostilePeer, TheHandshakeIsTakenOncePerConnection)
{
    send(frames({"mi~Raw:5"}));
    ASSERT_TRUE(stillWorks());
    const QString logName = ctx.logFile.DuelLogName;
    const auto handshakeLines = [&] {
        QStringList lines = logLines();
        lines.removeIf([](const QString &line) {
            return !line.contains(QStringLiteral("Opponent is")) && !line.contains(u'`');
        });
        return lines;
    };
    // Later ones would pass the peer off as someone else (stars mark a verified name) and start
    // another duel log.
    send(frames({"mi~**Raw:5", "mi~Zed:4", "MI~Zed:5"}));
    expectUnharmed("more handshakes");
    EXPECT_EQ(ctx.duel.OpponentName(), u"Raw");
    EXPECT_EQ(ctx.logFile.DuelLogName, logName);
    EXPECT_EQ(handshakeLines(), QStringList{"<Game> Your Opponent is Raw"});

    // A new connection is a new duel, with a handshake of its own.
    dropPeer();
    connectPeer();
    // The new duel starts on a clear table: the card asked about is put down again.
    EXPECT_FALSE(ctx.table.ControlExists(ShownNo));
    put(card(ShownCard, ShownNo), false);
    send(frames({"mi~Zed:5"}));
    expectUnharmed("a new connection");
    EXPECT_EQ(ctx.duel.OpponentName(), u"Zed");
}

TEST(HostileHost, AClientAnswersTheHandshakeOnce)
{
    Duellist bob(QStringLiteral("Bob"));
    QTcpServer raw;
    ASSERT_TRUE(raw.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(bob.ctx.connection.Connect(QStringLiteral("127.0.0.1:%1").arg(raw.serverPort()),
                                           false, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return raw.hasPendingConnections(); }, 5000));
    std::unique_ptr<QTcpSocket> host(raw.nextPendingConnection());
    QByteArray fromBob;
    QObject::connect(host.get(), &QTcpSocket::readyRead, host.get(),
                     [&] { fromBob += host->readAll(); });
    host->write(frames({"mi~Ann:5", "mi~Ann:5", "mi~**Ann:5", "mi~Ann:5"}));
    ASSERT_TRUE(bob.waitForLine(QStringLiteral("<Game> Your Opponent is Ann")));
    // Anything Bob said in answer left before this line.
    bob.ctx.log.AddToLog(QStringLiteral("done"), QStringLiteral("Bob"), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromBob.contains("ch~<Bob> done"); }, 5000));
    EXPECT_EQ(fromBob.count(Frame::frameFor(QStringLiteral("mi~Bob:5:resume"))), 1);
    EXPECT_EQ(bob.ctx.duel.OpponentName(), u"Ann");
}

TEST_F(HostilePeer, AFinishedDuelTakesNoNewCaller)
{
    const quint16 port = peer->peerPort();
    dropPeer();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return logLines().contains(QStringLiteral("<Game> Disconnected!")); }, 5000));
    const QStringList lines = logLines();
    const QStringList pile = pileNames(ctx.table);
    const auto table = wholeTable();

    // The next caller of the duel's port reaches nothing: it is neither greeted nor handed the
    // old duel's table, and no deck is shuffled for it.
    QTcpSocket caller;
    QByteArray greeting;
    QObject::connect(&caller, &QTcpSocket::readyRead, &caller,
                     [&] { greeting += caller.readAll(); });
    caller.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return caller.state() == QAbstractSocket::UnconnectedState ||
                   ctx.session.opponentConnected() || !greeting.isEmpty();
        },
        5000));
    EXPECT_EQ(caller.state(), QAbstractSocket::UnconnectedState);
    EXPECT_FALSE(ctx.session.opponentConnected());
    EXPECT_EQ(greeting, QByteArray());
    EXPECT_EQ(logLines(), lines);
    EXPECT_EQ(pileNames(ctx.table), pile);
    EXPECT_EQ(changed(table, wholeTable()), QStringList());
}

TEST_F(HostilePeer, AWatcherCannotSpeakAsThePlayersOrTheTable)
{
    ctx.user.UserName = QStringLiteral("Ann");
    send(frames({"mi~**Bob:5"}));
    ASSERT_TRUE(stillWorks());
    QTcpSocket watcher;
    watcher.connectToHost(QHostAddress::LocalHost, ctx.session.watcherServerPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctx.session.watcherConnected(); }, 5000));

    const QStringList posing{"Game",  "GAME", " game ", "Ann",     "aNN",   "**Ann",
                             "A*n*n", "Bob",  "**bob",  "Bob\x01", "*Game*"};
    QStringList bodies{"wi~Peeker"};
    for (qsizetype i = 0; i < posing.size(); ++i)
        bodies.append(QStringLiteral("ch~<%1> pose%2").arg(posing[i]).arg(i));
    // A watcher names itself once: the program tells of its arrival under the table's name.
    bodies += {"wi~Ann", "wi~Bob"};
    // Other names pass as before; the last line tells that every line before it was read.
    bodies += {"ch~<Peeker> hello", "ch~<Bobby> hi", "ch~<Peeker> done"};
    watcher.write(frames(bodies));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return logLines().contains(QStringLiteral("<Peeker>  done")) &&
                   fromProgram.contains("ch~<Peeker> done");
        },
        5000));
    // Nor does the opponent rename the watcher.
    send(frames({"wi~Ann"}));
    ASSERT_TRUE(stillWorks());
    EXPECT_TRUE(logLines().contains(QStringLiteral("<Peeker>  hello")));
    EXPECT_TRUE(logLines().contains(QStringLiteral("<Bobby>  hi")));
    EXPECT_TRUE(fromProgram.contains("ch~<Bobby> hi"));
    for (const QString &line : logLines())
        EXPECT_FALSE(line.contains(QStringLiteral("pose"))) << line.toStdString();
    EXPECT_FALSE(fromProgram.contains("pose"));
    EXPECT_EQ(ctx.session.WatcherName(), u"Peeker");
    EXPECT_EQ(logLines().filter(QStringLiteral("is now watching")),
              QStringList{"<Game>  Peeker is now watching this duel"});
    EXPECT_EQ(fromProgram.count("is now watching"), 1);
}

TEST_F(HostilePeer, APeerThatReadsNothingIsLetGoAtTheCap)
{
    send(frames({"mi~Raw:5"}));
    ASSERT_TRUE(stillWorks());
    QTcpSocket watcher;
    watcher.connectToHost(QHostAddress::LocalHost, ctx.session.watcherServerPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctx.session.watcherConnected(); }, 5000));
    watcher.write(frames({"wi~Peeker"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctx.session.WatcherName() == u"Peeker"; }, 5000));

    const QString line = QStringLiteral("ch~<Ann> ") + QString(64 * 1024, u'x');
    const qsizetype frameSize = Frame::frameFor(line).size();
    struct Case {
        const char *what;
        Peer peer;
        QString name;
        std::function<void()> sendOne;
    };
    // The watcher first: the opponent, which reads, keeps its connection meanwhile.
    const Case cases[] = {
        {"watcher", Peer::Watcher, "Peeker", [&] { ctx.sender.sendToWatcher(line); }},
        {"opponent", Peer::Opponent, "Raw", [&] { ctx.sender.SendToOpponent(line); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing is read while the program sends: its own queue fills, whatever the system
        // buffers take.
        qint64 most = 0;
        const auto connected = [&] {
            return c.peer == Peer::Opponent ? ctx.session.opponentConnected()
                                            : ctx.session.watcherConnected();
        };
        for (int i = 0; i < 400 && connected(); ++i) {
            c.sendOne();
            most = std::max(most, ctx.session.bytesQueued(c.peer));
        }
        EXPECT_LE(most, Session::MaxQueued + frameSize);
        const QString told = QStringLiteral("<Game> The connection to %1 was closed: %1 did not "
                                            "read what was sent.")
                                 .arg(c.name);
        EXPECT_TRUE(QTest::qWaitFor([&] { return logLines().contains(told); }, 5000));
        EXPECT_FALSE(connected());
    }
    EXPECT_TRUE(logLines().contains(QStringLiteral("<Game> Peeker Disconnected!")));
    EXPECT_TRUE(logLines().contains(QStringLiteral("<Game> Disconnected!")));
}
