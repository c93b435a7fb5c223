#include "net/frame.h"
#include "net/frame_reader.h"
#include "support/test_support.h"
#include "table/card_viewer.h"
#include "table/duel_actions.h"
#include "table/field_actions.h"
#include "table/message_handlers.h"
#include "table/play_actions.h"

#include <QDir>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

using namespace tavlora;
using namespace tavlora::test;

namespace {

bool receive(TableFixture &f, const QString &body)
{
    return f.ctx.dispatcher.ProcessMessage(body);
}

void putOwn(TableFixture &f, CardRecord card, bool faceDown)
{
    card.faceDown = faceDown;
    PutCardOnTable(f.play, card, Origin::Own);
}

// Everything a message could change, to prove an ignored one changed nothing.
struct Snapshot {
    std::vector<CardRecord> cards;
    std::vector<std::tuple<bool, bool, QRect, QString, bool, QString, bool, QColor, QColor>> faces;
    std::vector<qint16> grid;
    qint16 oppLP;
    std::vector<QColor> phases;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(const TableFixture &f)
{
    Snapshot s;
    const TableState &table = f.ctx.table;
    for (int n = 0; n <= TableGeometry::MaxTableNo; ++n) {
        s.cards.push_back(table.TableCards().contains(n) ? table.TableCards()[n] : CardRecord{});
        const TableSlot &slot = table.slot(n);
        s.faces.emplace_back(slot.loaded, slot.visible, slot.rect, slot.nameCaption,
                             slot.nameVisible, slot.counterCaption, slot.counterVisible,
                             slot.borderColor, slot.backColor);
    }
    for (int r = 0; r < TableGeometry::Rows; ++r)
        for (int c = 0; c < TableGeometry::Columns; ++c)
            s.grid.push_back(table.ZoneGrid(r, c));
    s.oppLP = f.ctx.duel.OppLP();
    for (int p = 1; p <= PhaseCount; ++p)
        s.phases.push_back(phaseLabelColor(f.ctx.duel, p));
    return s;
}

} // namespace

TEST(TableMessages, MirrorTheOpponentsActionsOnTheTable)
{
    TableFixture f;
    const TableState &table = f.ctx.table;
    const CardRecord moth = f.card("Pale Moth", 65);
    ASSERT_FALSE(moth.name.isEmpty());
    const QString put = QStringLiteral("lc~65~") + moth.name + u':' + moth.set;
    const auto slot = [&] { return table.slot(65); };
    const auto entry = [&] { return table.TableCards()[65]; };

    struct Step {
        QString body;
        std::function<void()> check;
        std::function<void()> before = {};
    };
    const auto counters = [&](qint16 count) {
        return [&, count] {
            f.ctx.table.TableCards().modify(65, [count](CardRecord &c) { c.counters = count; });
        };
    };
    const Step steps[] = {
        {put,
         [&] {
             EXPECT_EQ(entry().name, moth.name);
             EXPECT_FALSE(entry().controlled);
             EXPECT_TRUE(slot().visible);
             EXPECT_EQ(slot().borderColor, TableColors::opponentBorder());
         }},
        {"FC~65~0",
         [&] {
             EXPECT_FALSE(entry().faceDown);
             EXPECT_EQ(slot().nameCaption, moth.name);
             EXPECT_TRUE(slot().nameVisible);
         }},
        {"mv~65~1234.5:2000",
         [&] { EXPECT_EQ(slot().rect.topLeft(), QPoint(1234, 2000)); }}, // half to even
        {"mv~65~1235.5:-20.5", [&] { EXPECT_EQ(slot().rect.topLeft(), QPoint(1236, -20)); }},
        {"m2~65~1:3",
         [&] {
             EXPECT_EQ(table.ZoneGrid(1, 3), 65);
             EXPECT_EQ(entry().row, 1);
             EXPECT_EQ(entry().column, 3);
             // The zone alone: where the card lies is the owner's "mv~" to tell.
             EXPECT_EQ(slot().rect.topLeft(), QPoint(1236, -20));
         }},
        {"vh~65~1",
         [&] {
             EXPECT_TRUE(entry().horizontal);
             EXPECT_EQ(slot().rect.size(),
                       QSize(TableGeometry::CardHeight, TableGeometry::CardWidth));
         }},
        {"vh~65~0",
         [&] {
             EXPECT_EQ(slot().rect.size(),
                       QSize(TableGeometry::CardWidth, TableGeometry::CardHeight));
         }},
        {"ac~65", [] {}},
        {"ac~65",
         [&] {
             EXPECT_EQ(entry().counters, 2);
             EXPECT_EQ(slot().counterCaption, "Counters: 2");
             EXPECT_TRUE(slot().counterVisible);
         }},
        {"r2~65", [&] { EXPECT_EQ(slot().counterCaption, "Counters: 1"); }},
        {"r2~65",
         [&] {
             EXPECT_EQ(entry().counters, 0);
             EXPECT_FALSE(slot().counterVisible);
         }},
        {"r2~65",
         [&] {
             EXPECT_EQ(entry().counters, 0);
             EXPECT_EQ(slot().counterCaption, "Counters: -1");
         }},
        {"ac~65",
         [&] {
             EXPECT_EQ(entry().counters, 32767);
             EXPECT_EQ(slot().counterCaption, "Counters: 32767");
         },
         counters(32766)},
        {"ac~65", // the most there can be
         [&] {
             EXPECT_EQ(entry().counters, 32767);
             EXPECT_EQ(slot().counterCaption, "Counters: 32767");
         }},
        {"fc~65~1",
         [&] {
             EXPECT_TRUE(entry().faceDown);
             EXPECT_EQ(slot().nameCaption, CardNames::FaceDown);
             EXPECT_FALSE(slot().nameVisible);
         }},
        // Given to this player, the card takes a zone on its side (told back by "m2~").
        {"co~65:0",
         [&] {
             EXPECT_TRUE(entry().controlled);
             EXPECT_EQ(slot().borderColor, TableColors::ownBorder());
             EXPECT_EQ(table.ZoneGrid(1, 3), -1);
             EXPECT_EQ(table.ZoneGrid(2, 1), 65);
         }},
        // A card this player controls stays when the opponent takes a card away.
        {"rc~65", [&] { EXPECT_TRUE(slot().visible); }},
        {"co~65:1",
         [&] {
             EXPECT_FALSE(entry().controlled);
             EXPECT_EQ(slot().borderColor, TableColors::opponentBorder());
         }},
        {"rc~65",
         [&] {
             EXPECT_FALSE(table.ControlExists(65));
             EXPECT_EQ(table.ZoneGrid(2, 1), -1);
         }},
        {"nl~-40000", [&] { EXPECT_EQ(f.ctx.duel.OppLP(), -32768); }},
        {"nl~7250", [&] { EXPECT_EQ(f.ctx.duel.OppLP(), 7250); }},
        {"cp~3", [&] { EXPECT_EQ(phaseLabelColor(f.ctx.duel, 3), QColor(0xFF, 0, 0)); }},
        {"cp~99", [&] { EXPECT_EQ(phaseLabelColor(f.ctx.duel, 7), QColor(0xFF, 0, 0)); }},
        {"dg~" + QString(59, u'0'), [] {}},
        // The last table number is a card's like any other.
        {"lc~120~" + moth.name + u':' + moth.set,
         [&] {
             EXPECT_EQ(table.TableCards()[120].name, moth.name);
             EXPECT_TRUE(table.slot(120).visible);
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.body.toStdString());
        if (step.before)
            step.before();
        EXPECT_TRUE(receive(f, step.body));
        step.check();
    }
    // Nothing of this needed an answer but the zone of the card given: it was known all along.
    EXPECT_EQ(f.sent.toOpponent(), QStringList{"m2~65~2:1"});
}

TEST(TableMessages, AFaceDownCardIsAskedForWhereItMayBeSeen)
{
    TableFixture f;
    // The opponent puts a card down face down, then flips it up: its name is asked for once up.
    for (const char *body : {"lc~70~back:extras", "fc~70~1", "mv~70~100:100"})
        receive(f, QString::fromLatin1(body));
    EXPECT_EQ(f.ctx.table.TableCards()[70].name, CardNames::FaceDown);
    EXPECT_TRUE(f.sent.toOpponent().isEmpty());
    receive(f, QStringLiteral("fc~70~0"));
    EXPECT_EQ(f.sent.toOpponent(), QStringList({"si~70"}));

    // Its owner's answer names it and keeps its table state.
    const CardRecord loom = f.card("Unity Loom", 70);
    receive(f, QStringLiteral("ii~70~") + loom.name + u':' + loom.set);
    EXPECT_EQ(f.ctx.table.TableCards()[70].name, loom.name);
    EXPECT_EQ(f.ctx.table.TableCards()[70].tableNo, 70);
    EXPECT_EQ(f.ctx.table.slot(70).nameCaption, loom.name);

    // Given control of an unseen card: asked for as well.
    f.clearRecords();
    receive(f, QStringLiteral("lc~71~back:extras"));
    receive(f, QStringLiteral("co~71:0"));
    EXPECT_EQ(f.sent.toOpponent(), QStringList({"m2~71~2:1", "si~71"}));
}

TEST(TableMessages, TheOwnersPlaceOfACardStandsWhenItsZoneArrives)
{
    // The owner staggered card 65 off its occupied zone and told both; the mirror, where 64
    // lies on that zone too, keeps the place it was told rather than staggering on its own.
    TableFixture f;
    const QPoint zone(TableGeometry::ColumnLeft[1], TableGeometry::RowTop[1]);
    const QString at = QStringLiteral("~%1:%2").arg(zone.x()).arg(zone.y());
    const QStringList bodies{"lc~64~Pale Moth:lob", "mv~64" + at,      "m2~64~1:1",
                             "lc~65~Pale Moth:lob", "mv~65~1500:1000", "m2~65~1:1"};
    for (const QString &body : bodies)
        receive(f, body);
    EXPECT_EQ(f.ctx.table.slot(64).rect.topLeft(), zone);
    EXPECT_EQ(f.ctx.table.slot(65).rect.topLeft(), QPoint(1500, 1000));
}

TEST(TableMessages, AWatcherKeepsACardGivenAwayAsAMirror)
{
    // The duellist it watches gives card 5 to the other: the watcher still follows its flip and
    // its removal, and shows it with the opponent's border.
    TableFixture f;
    f.ctx.session.setWatcherMode(true);
    for (const char *body : {"lc~5~Pale Moth:lob", "fc~5~0", "co~5:0", "fc~5~1"})
        receive(f, QString::fromLatin1(body));
    EXPECT_FALSE(f.ctx.table.TableCards()[5].controlled);
    EXPECT_TRUE(f.ctx.table.TableCards()[5].faceDown);
    EXPECT_EQ(f.ctx.table.slot(5).borderColor, TableColors::opponentBorder());
    receive(f, QStringLiteral("rc~5"));
    EXPECT_FALSE(f.ctx.table.ControlExists(5));

    // Turned face up, a card is named by its owner's answer, whichever half it is on: the
    // watcher joined as a client, and hears the client's answers through the host it watches.
    f.ctx.session.setMode(ConnectionMode::Client);
    for (const char *body : {"lc~5~back:extras", "lc~65~back:extras", "fc~5~0", "fc~65~0",
                             "ii~5~Pale Moth:lob", "ii~65~Unity Loom:lob"})
        receive(f, QString::fromLatin1(body));
    EXPECT_EQ(f.ctx.table.slot(5).nameCaption, u"Pale Moth");
    EXPECT_EQ(f.ctx.table.slot(65).nameCaption, u"Unity Loom");
}

TEST(TableMessages, SiNeverRevealsAHiddenCard)
{
    TableFixture f;                           // the host: its cards are 1..60
    putOwn(f, f.card("Pale Moth", 3), false); // face up
    putOwn(f, f.card("Unity Loom", 4), true); // face down, held
    putOwn(f, f.card("Unity Loom", 5), true); // face down, control given away
    f.ctx.table.TableCards().modify(5, [](CardRecord &c) { c.controlled = false; });
    f.giveHand({"Unity Loom"}, 6);                            // in the hand
    f.ctx.table.TableCards().set(7, f.card("Unity Loom", 7)); // a record, not on the table
    receive(f, QStringLiteral("lc~66~back:extras"));          // the opponent's, unseen
    // Numbered in the opponent's half (it came back to this side and was put down again): held
    // face down it is as hidden as any, given away it is the new controller's to see.
    putOwn(f, f.card("Unity Loom", 67), true);
    putOwn(f, f.card("Unity Loom", 68), true);
    f.ctx.table.TableCards().modify(68, [](CardRecord &c) { c.controlled = false; });
    f.clearRecords();

    struct Case {
        int n;
        bool answered;
    };
    for (const Case c :
         {Case{3, true}, Case{4, false}, Case{5, true}, Case{6, false}, Case{7, false},
          Case{66, false}, Case{67, false}, Case{68, true}, Case{0, false}, Case{8, false}}) {
        f.clearRecords();
        receive(f, QStringLiteral("si~") + QString::number(c.n));
        EXPECT_EQ(f.sent.toOpponent().size(), c.answered ? 1 : 0) << c.n;
    }
    f.clearRecords();
    receive(f, QStringLiteral("si~5"));
    EXPECT_EQ(f.sent.toOpponent(), QStringList({"ii~5~Unity Loom:" + f.card("Unity Loom", 5).set}));

    // Whatever the opponent asks, nothing that leaves names the face-down card it does not hold.
    f.clearRecords();
    for (int n = -1; n <= 121; ++n)
        for (const char *code : {"si~", "SI~", "fc~", "co~"})
            receive(f, QString::fromLatin1(code) + QString::number(n));
    for (const auto &sent : f.sent.sent)
        EXPECT_FALSE(sent.body.startsWith(QStringLiteral("ii~4~"))) << sent.body.toStdString();

    // Only its holder turns a card over: the opponent cannot turn it up and then ask.
    f.clearRecords();
    receive(f, QStringLiteral("fc~4~0"));
    receive(f, QStringLiteral("si~4"));
    EXPECT_TRUE(f.ctx.table.TableCards()[4].faceDown);
    EXPECT_EQ(f.ctx.table.slot(4).nameCaption, CardNames::FaceDown);
    EXPECT_TRUE(f.sent.toOpponent().isEmpty());

    // A watcher holds nothing and answers nobody, whatever its records hold.
    f.ctx.session.setWatcherMode(true);
    for (const int n : {3, 5, 68})
        receive(f, QStringLiteral("si~") + QString::number(n));
    EXPECT_TRUE(f.sent.toOpponent().isEmpty());
}

TEST(TableMessages, IiNeverRenamesACardThisSideHoldsAndKnows)
{
    // Whichever half the number is on: what counts is who holds the card and what it knows.
    struct Case {
        const char *what;
        bool watching;
        int n;
        bool controlled;
        QString name;
        bool taken;
    };
    TableFixture f;
    const CardRecord moth = f.card("Pale Moth", 0);
    const QString loom = QStringLiteral("Unity Loom");
    for (const Case &c : {
             Case{"held and known", false, 3, true, loom, false},
             Case{"held and known, other half", false, 70, true, loom, false},
             Case{"held unseen (taken over)", false, 71, true, CardNames::FaceDown, true},
             Case{"the opponent's", false, 72, false, CardNames::FaceDown, true},
             Case{"the opponent's, this half", false, 4, false, loom, true},
             Case{"not on the table", false, 5, false, QString(), true},
             Case{"a watcher's record", true, 6, false, loom, true},
         }) {
        f.ctx.session.setWatcherMode(c.watching);
        f.ctx.table.EnsureTableSlot(c.n);
        CardRecord record;
        record.name = c.name;
        record.controlled = c.controlled;
        f.ctx.table.TableCards().set(c.n, record);
        receive(f,
                QStringLiteral("ii~") + QString::number(c.n) + u'~' + moth.name + u':' + moth.set);
        EXPECT_EQ(f.ctx.table.TableCards()[c.n].name == moth.name, c.taken) << c.what;
    }
}

TEST(TableMessages, HostileInputIsIgnoredWithoutChange)
{
    TableFixture f;
    const CardRecord moth = f.card("Pale Moth", 65);
    receive(f, QStringLiteral("lc~65~") + moth.name + u':' + moth.set);
    f.clearRecords();
    const Snapshot before = snapshot(f);
    const QString huge(1 << 20, u'9');
    const QStringList ignored{
        "lc~121~Pale Moth:lob",
        "lc~-1~Pale Moth:lob",
        "lc~x~Pale Moth:lob",
        "lc~65",
        // Number 0 is no card; an empty name puts nothing down, as a duellist sends for each
        // number it does not use when a watcher joins.
        "lc~0~Pale Moth:lob",
        "lc~66~:",
        "lc~66~",
        "lc~66~:lob",
        "fc~65~2",
        "fc~65",
        "fc~~0",
        "fc~121~0",
        "vh~65~",
        "vh~1e3~1",
        "mv~65~1e9:3",
        "mv~65~40000:1",
        "mv~65~1:",
        "mv~65~1",
        "mv~65",
        "mv~65~nan:1",
        "m2~65~9:1",
        "vh~30~2",
        "mv~31~1:",
        "co~32:x",
        "m2~33~4:0",
        "m2~65~1:-1",
        "m2~65~1",
        "m2~65~a:b",
        "ac~121",
        "ac~" + huge,
        "r2~",
        "co~65",
        "co~65:2",
        "co~65~0",
        // A card no longer on the table (resets crossing on the wire) is not given a zone.
        "co~99:0",
        "m2~99~1:1",
        "rc~200",
        "rc~0x41",
        "si~999",
        "ii~65",
        "nl~abc",
        "nl~",
        "nl~" + huge + "x",
        "cp~x",
        "cp~",
        "cp~1.5.2",
        "ac",
        "~",
        "",
        "mv~65~" + huge + ":" + huge,
    };
    for (const QString &body : ignored) {
        receive(f, body);
        EXPECT_EQ(snapshot(f), before) << body.left(40).toStdString();
    }
    EXPECT_TRUE(f.sent.sent.empty());

    // Names that could become paths or markup are no card.
    for (const QString &named :
         {QStringLiteral("Pale Moth:../../etc"), QStringLiteral("<b>x</b>:lob"),
          QStringLiteral("Pale Moth:l/ob"), QStringLiteral("Pale Moth"), QString(huge + ":lob")}) {
        receive(f, QStringLiteral("lc~66~") + named);
        EXPECT_EQ(f.ctx.table.TableCards()[66].name, CardNames::Bad)
            << named.left(40).toStdString();
        EXPECT_EQ(f.ctx.table.slot(66).nameCaption, CardNames::Bad);
        receive(f, QStringLiteral("ii~66~") + named);
        EXPECT_EQ(f.ctx.table.TableCards()[66].name, CardNames::Bad)
            << named.left(40).toStdString();
    }
}

TEST(TableMessages, BytesFromTheOpponentsSocketReachTheTable)
{
    TestProgram program;
    program.copyBundledData();
    AppContext &ctx = *program.ctx;
    const std::unique_ptr<QTcpSocket> peer = connectOpponent(ctx);
    ASSERT_TRUE(peer);
    // The host's greeting comes first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->bytesAvailable() > 0; }, 5000));
    EXPECT_TRUE(peer->readAll().contains("mi~"));

    // A frame split across writes, then two in one, then one that never ends.
    const QByteArray put = Frame::frameFor(QStringLiteral("lc~70~back:extras"));
    peer->write(put.left(5));
    peer->flush();
    QTest::qWait(20);
    peer->write(put.mid(5) + Frame::frameFor(QStringLiteral("mv~70~2000:3000")) +
                Frame::frameFor(QStringLiteral("fc~70~0")));
    peer->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->bytesAvailable() > 0; }, 5000));
    EXPECT_EQ(ctx.table.slot(70).rect.topLeft(), QPoint(2000, 3000));
    // Turned face up unseen: its name is asked for on the same connection.
    QTest::qWait(20);
    EXPECT_EQ(peer->readAll(), Frame::frameFor(QStringLiteral("si~70")));

    peer->write(QByteArray("\xfe\xffxch~") + QByteArray(2 * FrameReader::MaxPending, 'a'));
    peer->write(QByteArray("\xff\xfe") + Frame::frameFor(QStringLiteral("nl~1234")));
    peer->flush();
    // The runaway frame is discarded with a line in the log; the stream goes on after it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ctx.duel.OppLP() == 1234; }, 5000));
    EXPECT_TRUE(ctx.log.document()->toPlainText().contains(QStringLiteral("were discarded")));
}

TEST(TableMessages, AFailedDuelLogWriteIsToldAfterTheMessagesAreHandled)
{
    TestProgram program;
    AppContext &ctx = *program.ctx;
    const std::unique_ptr<QTcpSocket> peer = connectOpponent(ctx);
    ASSERT_TRUE(peer);
    // The log's file name is a folder: the next write out of the buffer fails.
    ASSERT_TRUE(QDir(program.dir.path()).mkdir(QStringLiteral("blocked")));
    ctx.logFile.DuelLogName = QStringLiteral("blocked");
    ctx.logFile.DuelLogging = true;
    ctx.logFile.buffer() = QString(DuelLogFile::FlushSize, u'a');
    bool handled = false;
    ctx.dispatcher.setHandler<wire::TableMap>([&](const wire::TableMap &) { handled = true; });
    std::vector<bool> handledWhenShown;
    program.prompt.onShown = [&](const ScriptedPrompt::Shown &) {
        handledWhenShown.push_back(handled);
    };

    peer->write(Frame::frameFor(QStringLiteral("dg~")) + Frame::frameFor(QStringLiteral("dg~")));
    peer->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handledWhenShown.empty(); }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(handledWhenShown, std::vector<bool>({true}));
    EXPECT_FALSE(ctx.logFile.DuelLogging);
}

namespace {
// Two tables joined as over a connection: each side's messages reach the other's dispatcher once
// the sending action has returned, as they would over a socket. Returns what `from` sent.
QStringList deliver(TableFixture &from, TableFixture &to)
{
    QStringList bodies;
    while (!from.sent.sent.empty()) {
        const std::vector<RecordingSender::Sent> batch = std::exchange(from.sent.sent, {});
        for (const RecordingSender::Sent &s : batch) {
            bodies.append(s.body);
            to.ctx.dispatcher.ProcessMessage(s.body);
        }
        bodies += deliver(to, from);
    }
    return bodies;
}
} // namespace

TEST(TableMessages, AHiddenCardIsToldOnlyWhereTheOpponentMaySeeIt)
{
    TableFixture ann; // the host
    TableFixture bob;
    bob.ctx.session.setMode(ConnectionMode::Client);
    const QString loomSet = ann.card("Unity Loom", 1).set;
    const QString told = QStringLiteral("~Unity Loom:") + loomSet;
    ann.giveHand({"Unity Loom", "Unity Loom", "Unity Loom", "Unity Loom"}, 1);
    QStringList annSent;
    const auto play = [&](int row) {
        playFromHand(ann.play, row, PlayMode::FaceDown);
        annSent += deliver(ann, bob);
    };
    const auto seenByBob = [&](int n) { return bob.ctx.table.TableCards()[n].name; };

    // Put down face down: Bob sees a face-down card and nothing names it.
    for (int i = 0; i < 4; ++i)
        play(0);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(seenByBob(n), CardNames::FaceDown) << n;

    // Ann flips card 1 face up: Bob asks and is told.
    ann.ctx.duel.setActiveCard(1);
    FlipCardOver(ann.play);
    annSent += deliver(ann, bob);
    EXPECT_EQ(seenByBob(1), "Unity Loom");

    // Bob takes control of card 2 unseen: he may look at it.
    bob.ctx.duel.setActiveCard(2);
    ChangeOwnership(bob.play);
    annSent += deliver(bob, ann);
    EXPECT_EQ(seenByBob(2), "Unity Loom");

    // Ann gives Bob control of card 3: he may look at it.
    ann.ctx.duel.setActiveCard(3);
    ChangeOwnership(ann.play);
    annSent += deliver(ann, bob);
    EXPECT_EQ(seenByBob(3), "Unity Loom");

    // Card 4 stays Ann's and face down: asking gets nothing.
    bob.sent.sent.push_back({RecordingSender::Target::Opponent, QStringLiteral("si~4")});
    annSent += deliver(bob, ann);
    EXPECT_EQ(seenByBob(4), CardNames::FaceDown);
    for (const QString &body : annSent)
        EXPECT_FALSE(body.startsWith(QStringLiteral("ii~4~"))) << body.toStdString();
    EXPECT_EQ(annSent.filter(told).size(), 3) << annSent.join(u' ').toStdString();
}

namespace {
// The occupied cells of a table's zone grid: cell (row * columns + column) to table number.
std::map<int, int> occupiedCells(const TableFixture &f)
{
    std::map<int, int> cells;
    for (int r = 0; r < TableGeometry::Rows; ++r)
        for (int c = 0; c < TableGeometry::Columns; ++c)
            if (const int n = f.ctx.table.ZoneGrid(r, c); n >= 1)
                cells[r * TableGeometry::Columns + c] = n;
    return cells;
}
} // namespace

// A card changing sides leaves its old cell free on both screens and holds one cell on the
// controller's side, the same on both: no column is skipped later, no attack names it wrongly.
TEST(TableMessages, AChangeOfControlMovesTheCardToOneCellOnBothTables)
{
    TableFixture ann; // the host: monsters in row 2
    TableFixture bob; // the client: monsters in row 1
    bob.ctx.session.setMode(ConnectionMode::Client);
    ann.giveHand({"Pale Moth", "Mirrorfin Carp", "Gale Sparrow", "Brassback Beetle"}, 1);
    for (int i = 0; i < 3; ++i) {
        playFromHand(ann.play, 0, PlayMode::FaceUp);
        deliver(ann, bob);
    }
    const auto cell = [](int row, int column) { return row * TableGeometry::Columns + column; };
    const auto agree = [&](const std::map<int, int> &expected) {
        EXPECT_EQ(occupiedCells(ann), expected);
        EXPECT_EQ(occupiedCells(bob), expected);
    };
    agree({{cell(2, 1), 1}, {cell(2, 2), 2}, {cell(2, 3), 3}});

    // Bob takes Ann's card 2: it holds Bob's first monster zone, and Ann's zone 2 is free.
    bob.ctx.duel.setActiveCard(2);
    ChangeOwnership(bob.play);
    deliver(bob, ann);
    agree({{cell(2, 1), 1}, {cell(1, 1), 2}, {cell(2, 3), 3}});
    prepareCardInPlayMenu(bob.play, 2);
    EXPECT_EQ(bob.ctx.commands.state(QStringLiteral("Slot1(1)")).visible, false);

    // Ann's next monster takes the freed zone.
    playFromHand(ann.play, 0, PlayMode::FaceUp);
    deliver(ann, bob);
    agree({{cell(2, 1), 1}, {cell(1, 1), 2}, {cell(2, 2), 4}, {cell(2, 3), 3}});

    // Bob gives it back: it comes to Ann's side again, in her first free zone.
    bob.ctx.duel.setActiveCard(2);
    ChangeOwnership(bob.play);
    deliver(bob, ann);
    EXPECT_TRUE(ann.ctx.table.TableCards()[2].controlled);
    agree({{cell(2, 1), 1}, {cell(2, 2), 4}, {cell(2, 3), 3}, {cell(2, 4), 2}});
}

// The opponent soft reset: its whole deck is in its pile again, so none of its cards stays in
// this player's zones, nor on the table under this player's control; this player's cards stay.
TEST(TableMessages, AnOpponentsSoftResetTakesItsCardsBackFromThisSide)
{
    TableFixture ann; // the host: the opponent's cards are numbered 61..119
    const CardRecord moth = ann.card("Pale Moth", 1);
    const auto numbered = [](CardRecord card, int n) {
        card.tableNo = qint16(n);
        return card;
    };
    ann.ctx.table.HandCards().assign({numbered(moth, 61), numbered(moth, 2)});
    ann.ctx.table.GraveCards().assign({numbered(moth, 3), numbered(moth, 62)});
    ann.ctx.table.FusionCards().assign({numbered(moth, 63)});
    ann.ctx.table.DeckCards().assign({numbered(moth, 64), numbered(moth, 4), numbered(moth, 5)});
    // A card of the opponent's that Ann took, and one of her own on the table.
    putOwn(ann, numbered(moth, 65), false);
    putOwn(ann, numbered(moth, 6), false);
    ann.clearRecords();

    EXPECT_TRUE(receive(ann, QStringLiteral("sr~")));
    const auto numbers = [](const Zone &zone) {
        QList<int> found;
        for (const CardRecord &card : zone.cards())
            if (!card.name.isEmpty() && card.name != CardNames::Drawn)
                found.append(card.tableNo);
        return found;
    };
    const TableState &table = ann.ctx.table;
    EXPECT_EQ(numbers(table.HandCards()), QList<int>({2}));
    EXPECT_EQ(numbers(table.GraveCards()), QList<int>({3}));
    EXPECT_EQ(numbers(table.FusionCards()), QList<int>());
    EXPECT_EQ(numbers(table.DeckCards()), QList<int>({4, 5}));
    EXPECT_FALSE(table.ControlExists(65));
    EXPECT_TRUE(table.slot(6).visible);
    for (int r = 0; r < TableGeometry::Rows; ++r)
        for (int c = 0; c < TableGeometry::Columns; ++c)
            EXPECT_NE(table.ZoneGrid(r, c), 65);
    // It leaves the opponent's table too.
    EXPECT_EQ(ann.tableMessages(), QStringList{"rc~65"});

    // A watcher holds nothing of either side.
    TableFixture cy;
    cy.ctx.session.setWatcherMode(true);
    cy.ctx.table.HandCards().assign({numbered(moth, 61)});
    EXPECT_TRUE(receive(cy, QStringLiteral("sr~")));
    EXPECT_EQ(numbers(cy.ctx.table.HandCards()), QList<int>({61}));
}

TEST(TableMessages, GraveyardIsSentAndShownAsTheOpponentSeesIt)
{
    // Each case: the graveyard, the answer sent (none when empty), Ann's line.
    const CardRecord drawn = cardNamed(QStringLiteral("DRAWN"));
    struct Case {
        QVector<CardRecord> grave;
        std::optional<QString> answer;
        QString line;
    };
    TableFixture probe;
    const CardRecord moth = probe.card("Pale Moth", 0);
    ASSERT_FALSE(moth.name.isEmpty());
    const QString mothRow = moth.set + u' ' + moth.name;
    const Case cases[] = {
        {{}, std::nullopt, "Ann has no cards in their Graveyard"},
        {{drawn, drawn}, "rg~", "Ann is sending Graveyard Data"},
        {{moth, drawn, CardRecord{}, moth},
         "rg~<" + mothRow + "<" + mothRow,
         "Ann is sending Graveyard Data"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        TableFixture owner;
        owner.ctx.table.GraveCards().assign(c.grave);
        EXPECT_TRUE(receive(owner, "SG~x"));
        const QStringList sent = owner.tableMessages();
        EXPECT_EQ(sent, c.answer ? QStringList{*c.answer} : QStringList{});
        EXPECT_EQ(owner.gameLines(), QStringList{c.line});
        if (!c.answer)
            continue;

        // The requester logs its line and, for a list with cards, shows them in the viewer.
        TableFixture asker;
        EXPECT_TRUE(receive(asker, *c.answer));
        EXPECT_EQ(asker.gameLines(),
                  QStringList{"Ann has recived Graveyard Data and is Viewing Opponents Graveyard"});
        const CardViewer &viewer = asker.ctx.viewer;
        EXPECT_EQ(viewer.isOpen(), *c.answer != "rg~");
        if (viewer.isOpen()) {
            EXPECT_EQ(asker.ctx.table.viewMode().text(), "OppTrash");
            EXPECT_EQ(viewer.caption(), "Viewing Opponents Graveyard");
            EXPECT_EQ(viewer.rows(), QStringList({mothRow, mothRow}));
            EXPECT_EQ(viewer.countCaption(), "Number of Cards (2)");
        }
    }
}

TEST(TableMessages, AGraveyardListShowsOnlyCardsAndAtMostAZonesWorth)
{
    TableFixture f;
    const QString good = QStringLiteral("lob Pale Moth");
    // Path-like set codes, markup, a piece without a set, over-long names: never rows.
    const QString hostile = "<../.. passwd<lob <b>x</b><lob<" + QString(200, u'a') + " Moth<lob " +
                            QString(300, u'n') + "<l/b Moth<" + good;
    receive(f, "rg~" + hostile);
    EXPECT_EQ(f.ctx.viewer.rows(), QStringList{good});

    QString flood;
    for (int i = 0; i < 5000; ++i)
        flood += u'<' + good;
    receive(f, "rg~" + flood);
    EXPECT_EQ(f.ctx.viewer.rows().size(), Zone::MaxUpperBound);

    // A watcher has no graveyard in the duel: a relayed request is not answered.
    TableFixture watcher;
    watcher.ctx.table.GraveCards().assign({cardNamed(QStringLiteral("Pale Moth"))});
    watcher.ctx.session.setWatcherMode(true);
    watcher.clearRecords();
    receive(watcher, "sg~x");
    EXPECT_TRUE(watcher.sent.toOpponent().isEmpty());
}

TEST(TableMessages, ChatLinesAreWrittenUnderTheirSpeakerAndNotSentBack)
{
    struct Case {
        QString fields;
        QStringList lines; // empty: ignored
    };
    const QString huge(1 << 20, u'x');
    const Case cases[] = {
        // "%tilde%" is undone first.
        {"<Bob> a%tilde%b%clolon%c %clolon%tilde%", {"<Bob> a~b:c %clolon~"}},
        {"<Zed> hi <there>", {"<Zed> hi there"}},
        {"<Bob>", {"<Bob> "}},
        // A peer cannot make one message look like several lines, a "Game" line among them.
        {"<Bob> one\r\n<Game> two\rthree", {"<Bob> one  Game two three"}},
        {"<Bo\nb> hi", {"<Bo b> hi"}},
        {"no speaker", {}},
        {"Bob> hi", {}},
        {"<Bob hi", {}},
        {">Bob< hi", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields.toStdString());
        TableFixture f;
        f.clearRecords();
        f.ctx.log.clear();
        EXPECT_TRUE(receive(f, "CH~" + c.fields));
        EXPECT_EQ(f.logLines(), c.lines);
        EXPECT_TRUE(f.sent.toOpponent().isEmpty());
    }

    TableFixture f;
    f.ctx.log.clear();
    receive(f, "ch~<" + huge + "> " + QString(1 << 20, u':'));
    const QStringList lines = f.logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_LE(lines[0].size(), 3 + 2 * DuelLog::MaxLineLength);
}
