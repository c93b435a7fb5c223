/*
 * Exercises the duel actions through TableFixture's recorded output: life point steps and typed
 * totals, the phase cycle and jumps with their label colours, the die, the coin toss, and the
 * summary duelBoard builds for duellists and watchers. Each action takes a TablePlay. f.sent
 * records what goes to the opponent and f.logLines() the local log. f.program's prompt takes
 * scripted answers and its clock a set time. withRandom lets a test feed its own RandomSource into
 * an otherwise identical TablePlay.
 */
#include "base/duel_state.h"
#include "base/notifier.h"
#include "base/random_source.h"
#include "chat/log_colors.h"
#include "support/test_support.h"
#include "table/duel_actions.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

// Readable colours in failure messages.
inline void PrintTo(const QColor &color, std::ostream *os)
{
    *os << color.name().toStdString();
}

using namespace tavlora;
using tavlora::test::TableFixture;

namespace {

// Chance that answers with a chosen value (kept inside the range asked for) and remembers the
// range it was last asked for.
class FixedRandom : public RandomSource {
public:
    // Returned after clamping: with the range 500..1000, a value of 520 comes back as 520 and a
    // value of 1 as 500.
    int value = 1;
    int low = 0;
    int high = 0;
    int uniform(int l, int h) override
    {
        // Recorded so a test can check which range the action asked for, such as the coin's delay
        // bounds.
        low = l;
        high = h;
        return std::clamp(value, l, h);
    }
};

TablePlay withRandom(TablePlay &p, RandomSource &random)
{
    // Passes every member of p in the order TablePlay takes them, with only the random source,
    // tenth, replaced.
    return TablePlay{p.table,        p.requests,       p.duel,     p.log,       p.sender,
                     p.session,      p.cards,          p.notifier, p.user,      random,
                     p.selectedCard, p.lastCardPlayed, p.commands, p.programDir};
}

const QColor Black(0, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);

// The seven labels' colours, in phase order.
std::vector<QColor> labelColors(const DuelState &duel)
{
    // Phase numbers run from 1 to PhaseCount and fill the vector from index 0.
    std::vector<QColor> colors;
    for (int phase = 1; phase <= PhaseCount; ++phase)
        colors.push_back(phaseLabelColor(duel, phase));
    return colors;
}

// Only the label of `lit` in that colour, the others black.
std::vector<QColor> onlyLit(int lit, QColor color)
{
    std::vector<QColor> colors(PhaseCount, Black);
    // A lit number outside 1..PhaseCount, such as 0, yields all black, the expectation for a phase
    // that lights nothing.
    if (lit >= 1 && lit <= PhaseCount)
        colors[size_t(lit - 1)] = color;
    return colors;
}

} // namespace

TEST(LifePoints, StepsMoveTheTotalAndHoldItWithinSixteenBits)
{
    struct Case {
        int from;
        int amount;
        int total;
        const char *line;
        QColor color;
    };
    // Totals saturate at the qint16 bounds: 32700 + 1000 gives 32767, -32000 - 1000 gives -32768,
    // and 32767 + 10 stays 32767. The chat line still names the full step.
    const Case cases[] = {
        {8000, 500, 8500, "Ann gains 500 LP (8500 LP)", Blue},
        {8000, -25, 7975, "Ann loses 25 LP (7975 LP)", QColor(2, 0, 255)},
        {500, -1000, -500, "Ann loses 1000 LP (-500 LP)", Red},
        {3001, 1000, 4001, "Ann gains 1000 LP (4001 LP)", QColor(250, 0, 255)},
        {32700, 1000, 32767, "Ann gains 1000 LP (32767 LP)", Blue},
        {-32000, -1000, -32768, "Ann loses 1000 LP (-32768 LP)", Red},
        {32767, 10, 32767, "Ann gains 10 LP (32767 LP)", Blue},
    };
    TableFixture f;
    for (const Case &c : cases) {
        f.ctx.duel.setMyLP(qint16(c.from));
        f.clearRecords();
        stepLifePoints(f.play, c.amount);
        EXPECT_EQ(f.ctx.duel.MyLP(), c.total) << c.line;
        // Two bodies go out in this order: the new total, then the chat line with the step and the
        // total.
        EXPECT_EQ(f.sent.toOpponent(),
                  QStringList({QStringLiteral("nl~%1").arg(c.total),
                               QStringLiteral("ch~<Game> ") + QString::fromLatin1(c.line)}));
        // The colour depends on the resulting total: 7975 gives (2, 0, 255), 4001 gives (250, 0,
        // 255) and -500 gives red.
        EXPECT_EQ(LifePointColor(f.ctx.duel.MyLP()), c.color) << c.line;
        // An own step leaves the opponent's total at the fresh fixture's 8000.
        EXPECT_EQ(f.ctx.duel.OppLP(), 8000);
    }
}

TEST(LifePoints, EveryStepItemHasItsAmount)
{
    // Keyed by name, so two items sharing a name would leave fewer than 28 entries. Names differ
    // in case and are matched exactly as spelled.
    std::map<QString, int> amounts;
    for (const LifePointItem &item : lifePointItems())
        amounts[item.name] = item.amount;
    EXPECT_EQ(amounts.size(), 28u);
    const std::pair<const char *, int> expected[] = {
        {"add10", 10},      {"Add25", 25},       {"add200", 200},  {"add1000", 1000},
        {"Sub10", -10},     {"Subtract25", -25}, {"sub200", -200}, {"sub500", -500},
        {"Sub1000", -1000}, {"LPAdd50", 50},     {"LPSub25", -25}, {"LPSub1000", -1000},
    };
    // A name missing from the items reads as 0 through operator[] and fails its check.
    for (const auto &[name, amount] : expected)
        EXPECT_EQ(amounts[QString::fromLatin1(name)], amount) << name;
}

TEST(LifePoints, CustomValueIsAskedForAndOnlyAWholeNumberIsTaken)
{
    struct Case {
        QString answer; // null: Cancel
        int total;      // 0: refused
    };
    // Accepted answers are trimmed whole numbers, clamped like steps, so 40000 and 99999999999
    // both become 32767. Empty, blank, a lone minus, letters and trailing letters are refused, as
    // is Cancel.
    const Case cases[] = {
        {QStringLiteral("1234"), 1234},
        {QStringLiteral("  -75 "), -75},
        {QStringLiteral("40000"), 32767},
        {QStringLiteral("99999999999"), 32767},
        {QStringLiteral("-99999999999"), -32768},
        {QString(), 0},
        {QStringLiteral(""), 0},
        {QStringLiteral("   "), 0},
        {QStringLiteral("abc"), 0},
        {QStringLiteral("-"), 0},
        {QStringLiteral("12abc"), 0},
    };
    TableFixture f;
    for (const Case &c : cases) {
        f.ctx.duel.setMyLP(3000);
        f.clearRecords();
        f.program.prompt.shown.clear();
        // The prompt hands this single answer to the input dialog the action opens.
        f.program.prompt.textAnswers = {c.answer};
        customLifePoints(f.play);
        const auto &shown = f.program.prompt.shown;
        // ASSERT rather than EXPECT, because shown[0] is read next.
        ASSERT_GE(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, QStringLiteral("input"));
        EXPECT_EQ(shown[0].text, QStringLiteral("How much LP do you have now?"));
        EXPECT_EQ(shown[0].caption, Notifier::questionCaption());
        // A refusal, Cancel included, shows the warning, keeps the 3000 LP and sends nothing.
        if (c.total == 0) {
            EXPECT_EQ(f.program.prompt.messages(), QStringList({"Use numbers only!"}))
                << c.answer.toStdString();
            EXPECT_EQ(f.ctx.duel.MyLP(), 3000) << c.answer.toStdString();
            EXPECT_TRUE(f.sent.sent.empty()) << c.answer.toStdString();
            continue;
        }
        EXPECT_EQ(f.ctx.duel.MyLP(), c.total) << c.answer.toStdString();
        // A typed total is announced as the new value, not as a gain or a loss.
        EXPECT_EQ(f.sent.toOpponent(),
                  QStringList({QStringLiteral("nl~%1").arg(c.total),
                               QStringLiteral("ch~<Game> Ann`s LP is now %1").arg(c.total)}));
    }
}

TEST(Phases, NextPhaseRunsTheCycleAnnouncingSendingAndLightingEachPhase)
{
    TableFixture f;
    // lines[step] is the announcement on entering phase step + 2. The last one belongs to the wrap
    // back to phase 1.
    const char *const lines[] = {
        "Ann has entered their Standby Phase", "Ann has entered their Main 1 Phase",
        "Ann has entered their Attack Phase",  "Ann has entered their Main 2 Phase",
        "Ann has entered their End Phase",     "Ann is done with their turn",
        "Ann has entered their Draw Phase",
    };
    for (int step = 0; step < PhaseCount; ++step) {
        // From the fixture's phase 1 the cycle goes through 2..7 and back to 1. Step 5 expects 7,
        // and step 6 computes 8, which wraps to 1.
        const int expected = step + 2 > PhaseCount ? 1 : step + 2;
        f.clearRecords();
        nextPhase(f.play);
        EXPECT_EQ(f.ctx.duel.CurrentPhase(), expected);
        // The announcement goes out before the phase number body.
        EXPECT_EQ(f.sent.toOpponent(), QStringList({QStringLiteral("ch~<Game> ") + lines[step],
                                                    QStringLiteral("cp~%1").arg(expected)}));
        EXPECT_EQ(labelColors(f.ctx.duel), onlyLit(expected, Blue)) << expected;
    }
    EXPECT_FALSE(f.ctx.duel.PlayedAlone()); // an opponent is connected

    // A phase number the cycle never reaches starts it again.
    f.ctx.duel.setCurrentPhase(-4);
    nextPhase(f.play);
    EXPECT_EQ(f.ctx.duel.CurrentPhase(), 1);

    // With no opponent connected, the next step marks the duel as played alone.
    f.sent.connected = false;
    nextPhase(f.play);
    EXPECT_TRUE(f.ctx.duel.PlayedAlone());
}

TEST(Phases, JumpsEndTurnAndTheOpponentsPhaseShareTheLabels)
{
    TableFixture f;
    JumpPhase(f.play, 5); // from Draw straight to Main 2
    EXPECT_EQ(labelColors(f.ctx.duel), onlyLit(5, Blue));
    EXPECT_EQ(f.logLines(), QStringList({"<Game> Ann has entered their Main 2 Phase"}));

    // The opponent's phase shows in red, a number outside the seven as its turn's end; the
    // player's own phase stays.
    for (const auto &[sent, lit] : {std::pair{3, 3}, {7, 7}, {0, 7}, {8, 7}, {-2, 7}}) {
        // Each call leaves only one red label lit, replacing the one before.
        showOpponentPhase(f.ctx.duel, sent);
        EXPECT_EQ(labelColors(f.ctx.duel), onlyLit(lit, Red)) << sent;
        EXPECT_EQ(f.ctx.duel.CurrentPhase(), 5);
    }

    // Entering the phase one is already in lights it in blue again.
    f.clearRecords();
    JumpPhase(f.play, 5);
    EXPECT_EQ(labelColors(f.ctx.duel), onlyLit(5, Blue));
    // The phase number is sent again even though it did not change.
    EXPECT_EQ(f.sent.toOpponent().last(), QStringLiteral("cp~5"));

    f.clearRecords();
    endTurn(f.play);
    // endTurn lands on phase 7, which announces the end of the turn rather than a phase name.
    EXPECT_EQ(f.ctx.duel.CurrentPhase(), 7);
    EXPECT_EQ(labelColors(f.ctx.duel), onlyLit(7, Blue));
    EXPECT_EQ(f.sent.toOpponent(), QStringList({"ch~<Game> Ann is done with their turn", "cp~7"}));

    // A number that names no phase is sent, but announced and lit nowhere.
    f.clearRecords();
    JumpPhase(f.play, 9);
    EXPECT_EQ(f.sent.toOpponent(), QStringList({"cp~9"}));
    EXPECT_EQ(labelColors(f.ctx.duel), onlyLit(0, Blue));
}

TEST(Chance, TheDieRollsOneToSix)
{
    TableFixture f;
    MtRandomSource seeded(7);
    // Seed 7 makes the 300 rolls repeatable. A face missing from 300 fair rolls has odds near
    // (5/6)^300, so all six are expected.
    TablePlay play = withRandom(f.play, seeded);
    std::set<QString> seen;
    for (int i = 0; i < 300; ++i)
        rollDie(play);
    for (const QString &line : f.logLines()) {
        ASSERT_TRUE(line.startsWith(QStringLiteral("<Game> Ann has rolled a ")))
            << line.toStdString();
        // 24 is the length of the "<Game> Ann has rolled a " prefix, so the rest of the line is
        // the face.
        seen.insert(line.mid(24));
    }
    EXPECT_EQ(seen, (std::set<QString>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(f.tableMessages(), QStringList()); // the line is all that is sent
}

TEST(Chance, TheCoinWaitsOnATimerAndReadsTheClockWhenItLands)
{
    for (const bool heads : {false, true}) {
        TableFixture f;
        FixedRandom random;
        // 520 lies inside the 500..1000 range the toss asks for, so the delay is exactly 520 ms.
        random.value = 520;
        TablePlay play = withRandom(f.play, random);
        CoinToss coin(play, f.program.clock);
        QSignalSpy landed(&coin, &CoinToss::landed);

        f.program.clock.time.setTime(QTime(9, 5, heads ? 30 : 31)); // at the toss: the other side
        coin.flipcoin();
        // The toss only starts a timer, and nothing reaches the log until it lands.
        EXPECT_TRUE(coin.pending());
        EXPECT_EQ(coin.delay(), 520);
        EXPECT_EQ(random.low, 500);
        EXPECT_EQ(random.high, 1000);
        EXPECT_TRUE(f.logLines().isEmpty());

        // A second toss while the first is pending starts nothing.
        random.value = 990;
        // 990 would give a different delay, so an unchanged 520 shows the second call drew
        // nothing.
        coin.flipcoin();
        EXPECT_EQ(coin.delay(), 520);

        // Set before the timer fires, so the side reported comes from the clock at landing. The
        // second set at the toss would give the opposite side.
        f.program.clock.time.setTime(QTime(9, 5, heads ? 47 : 58));
        // 3000 ms covers the longest possible delay of 1000 ms.
        ASSERT_TRUE(landed.wait(3000));
        QTest::qWait(700); // long enough for a second toss to land, had one started
        EXPECT_EQ(landed.count(), 1);
        // The landed signal's first argument carries the side, true for heads.
        EXPECT_EQ(landed.at(0).at(0).toBool(), heads);
        EXPECT_EQ(f.sent.toOpponent(),
                  QStringList({heads ? QStringLiteral("ch~<Game> Ann flipped heads")
                                     : QStringLiteral("ch~<Game> Ann flipped tails")}));
        EXPECT_FALSE(coin.pending());
    }
}

TEST(DuelBoard, NamesWhosePhaseIsLitAndPutsEachDuellistsLifePointsInTheirBox)
{
    const QColor blue(0, 0, 0xFF);
    const QColor red(0xFF, 0, 0);
    struct Case {
        DuelState::PhaseLights lights;
        int lit;
        QColor litColor;
        const char *owner;
        QColor ownerColor;
    };
    // The lit colour follows who reported the phase: blue for own, red for the opponent. The owner
    // caption names the duellist whose phase or turn it is, in that duellist's colour. Phase 0
    // lights nothing and names no one.
    const Case duellist[] = {
        {{3, false}, 3, blue, "Ann: Main 1", blue},
        {{2, true}, 2, red, "Bob: Standby", red},
        // Ann ended her turn: Bob's; Bob announced the end of his: Ann's.
        {{7, false}, 7, blue, "Bob: Turn", red},
        {{7, true}, 7, red, "Ann: Turn", blue},
        {{0, false}, 0, blue, "", blue},
    };
    DuelState duel;
    duel.setOpponentName(QStringLiteral("Bob"));
    duel.setMyLP(7000);
    duel.setOppLP(6500);
    for (const Case &c : duellist) {
        duel.setPhaseLights(c.lights);
        // The table's turn changes nothing for a duellist.
        for (const bool bottomIsClient : {false, true}) {
            // For a duellist the captions are fixed and the own total always comes first.
            const DuelBoard b = duelBoard(duel, QStringLiteral("Ann"), bottomIsClient);
            EXPECT_EQ(b.firstCaption, QStringLiteral("Your LP:"));
            EXPECT_EQ(b.secondCaption, QStringLiteral("Opp.`s LP:"));
            EXPECT_EQ(b.firstLP, 7000);
            EXPECT_EQ(b.secondLP, 6500);
            EXPECT_EQ(b.lit, c.lit) << c.owner;
            EXPECT_EQ(b.litColor, c.litColor) << c.owner;
            EXPECT_EQ(b.owner, QString::fromLatin1(c.owner));
            EXPECT_EQ(b.ownerColor, c.ownerColor) << c.owner;
        }
    }

    // A watcher told the seats: the duellist at the bottom of its table comes first.
    DuelState::Seats seats;
    // Cy holds neither seat, so the board takes its captions, totals and phase from these seats.
    seats.known = true;
    seats.names = {QStringLiteral("Ann"), QStringLiteral("Bob")};
    seats.lifePoints = {7000, 6500};
    // phaseSeat indexes names, so seat 1 is Bob.
    seats.phaseSeat = 1;
    seats.phase = 5;
    duel.setSeats(seats);
    const DuelBoard hostFirst = duelBoard(duel, QStringLiteral("Cy"), false);
    EXPECT_EQ(hostFirst.firstCaption, QStringLiteral("Ann:"));
    EXPECT_EQ(hostFirst.firstLP, 7000);
    EXPECT_EQ(hostFirst.secondCaption, QStringLiteral("Bob:"));
    EXPECT_EQ(hostFirst.secondLP, 6500);
    EXPECT_EQ(hostFirst.lit, 5);
    // Colours follow position rather than person. Bob, second here, is red, and he turns blue once
    // the client order puts him first.
    EXPECT_EQ(hostFirst.litColor, red);
    EXPECT_EQ(hostFirst.owner, QStringLiteral("Bob: Main 2"));
    const DuelBoard clientFirst = duelBoard(duel, QStringLiteral("Cy"), true);
    EXPECT_EQ(clientFirst.firstCaption, QStringLiteral("Bob:"));
    EXPECT_EQ(clientFirst.firstLP, 6500);
    EXPECT_EQ(clientFirst.secondLP, 7000);
    EXPECT_EQ(clientFirst.litColor, blue);
    // A duellist's turn without a phase lights no label but is named.
    seats.phase = 7;
    duel.setSeats(seats);
    EXPECT_EQ(duelBoard(duel, QStringLiteral("Cy"), true).lit, 0);
    EXPECT_EQ(duelBoard(duel, QStringLiteral("Cy"), true).owner, QStringLiteral("Bob: Turn"));
}
