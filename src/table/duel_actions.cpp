/*
 * Carries out the table actions that are not about cards: life points, phase lights and jumps, the
 * die and the coin toss. It also holds the helpers that turn the duel state into what the
 * life-point boxes and phase bar show. Each changing action updates DuelState, sends a wire
 * message and logs through logPlayer. ShowPhase and showOpponentPhase only set the lights, which
 * duelBoard later reads back together with the seats. CoinToss defers its result to a single-shot
 * timer, so the clock is read only after a random wait.
 */
#include "duel_actions.h"

#include "base/duel_state.h"
#include "base/local_user.h"
#include "base/notifier.h"
#include "base/random_source.h"
#include "base/services.h"
#include "net/message_sender.h"
#include "net/protocol.h"
#include "table/table_play.h"
#include "textio/file_util.h"

#include <algorithm>
#include <limits>

namespace tavlora {

// The new life points go to the opponent first, then the line that explains them.
void setLifePoints(TablePlay &play, qint16 value, const QString &line)
{
    play.duel.setMyLP(value);
    play.sender.SendToOpponent(wire::encode(wire::LifePoints{value}));
    play.logPlayer(line);
}

namespace {

bool isPhase(int phase)
{
    return phase >= 1 && phase <= PhaseCount;
}

} // namespace

qint16 clampLifePoints(qint64 value)
{
    return qint16(std::clamp<qint64>(value, std::numeric_limits<qint16>::min(),
                                     std::numeric_limits<qint16>::max()));
}

void stepLifePoints(TablePlay &play, int amount)
{
    // The sum is taken in 64 bits so it cannot overflow before the clamp. For example, 32000 +
    // 1000 = 33000 is held at 32767, and the log reads "gains 1000 LP (32767 LP)".
    const qint16 total = clampLifePoints(qint64(play.duel.MyLP()) + amount);
    const QString change = amount < 0 ? QStringLiteral(" loses ") : QStringLiteral(" gains ");
    // qAbs on the widened amount keeps the magnitude positive even for the most negative int.
    setLifePoints(play, total,
                  change + QString::number(qAbs(qint64(amount))) + QStringLiteral(" LP (") +
                      QString::number(total) + QStringLiteral(" LP)"));
}

QVector<LifePointItem> lifePointItems()
{
    QVector<LifePointItem> items;
    // Four items for each of seven amounts make 28 items: the HP and LP menus, each with gain and
    // subtract.
    for (const int amount : {10, 25, 50, 100, 200, 500, 1000}) {
        items.append({cmd::hpItem(true, amount), amount});
        items.append({cmd::hpItem(false, amount), -amount});
        items.append({cmd::lpItem(true, amount), amount});
        items.append({cmd::lpItem(false, amount), -amount});
    }
    return items;
}

void customLifePoints(TablePlay &play)
{
    const std::optional<QString> answer = play.notifier.prompt().askText(
        QStringLiteral("How much LP do you have now?"), Notifier::questionCaption(), QString());
    // Cancel (no answer) and text that is not a whole number both leave value empty and end in the
    // same message.
    const std::optional<int> value =
        answer ? heldWholeNumberOf(QStringView(*answer)) : std::optional<int>();
    if (!value) {
        play.notifier.ShowMessage(QStringLiteral("Use numbers only!"));
        return;
    }
    // The answer is clamped just like a step, so an answer of 40000 becomes 32767.
    const qint16 total = clampLifePoints(*value);
    setLifePoints(play, total, QStringLiteral("`s LP is now ") + QString::number(total));
}

void ShowPhase(DuelState &duel)
{
    const qint16 phase = duel.CurrentPhase();
    // A phase outside 1..7 lights nothing (0), and false marks the lights as the player's own.
    duel.setPhaseLights({isPhase(phase) ? phase : qint16(0), false});
}

void showOpponentPhase(DuelState &duel, int phase)
{
    // Unlike ShowPhase, an out-of-range phase lights label 7 rather than nothing, and true marks
    // the lights as the opponent's.
    duel.setPhaseLights({qint16(isPhase(phase) ? phase : PhaseCount), true});
}

QColor phaseLabelColor(bool opponents)
{
    return opponents ? QColor(0xFF, 0x00, 0x00) : QColor(0x00, 0x00, 0xFF);
}

QColor phaseLabelColor(const DuelState &duel, int phase)
{
    const DuelState::PhaseLights &lights = duel.phaseLights();
    // Only the lit label takes a colour. For example, with phase 3 lit by the opponent, label 3 is
    // red and every other label black.
    if (phase != lights.lit)
        return QColor(0x00, 0x00, 0x00);
    return phaseLabelColor(lights.opponent);
}

namespace {
// "NAME: Main 1"; the seventh label, the other duellist's turn, reads "NAME: Turn".
QString phaseOwner(const QString &name, int lit)
{
    if (name.isEmpty() || lit < 1 || lit > PhaseCount)
        return {};
    return name + QStringLiteral(": ") +
           (lit == PhaseCount ? QStringLiteral("Turn")
                              : QString::fromLatin1(Phases[size_t(lit - 1)].caption));
}
} // namespace

// Phase 7 means the lighter's turn is over, so ownership flips: when the opponent lights 7, the
// turn is this player's.
bool turnIsOthers(const DuelState::PhaseLights &lights)
{
    // "Opp. Turn" is the turn of the other of whoever lit it.
    return lights.lit == PhaseCount ? !lights.opponent : lights.opponent;
}

DuelBoard duelBoard(const DuelState &duel, const QString &player, bool bottomIsClient)
{
    DuelBoard board;
    const DuelState::Seats &seats = duel.seats();
    if (seats.known) {
        // The first box belongs to whichever seat sits at the bottom of this screen: index 1 when
        // that is the client, else index 0.
        const int first = bottomIsClient ? 1 : 0;
        board.firstCaption = seats.names[size_t(first)] + u':';
        board.firstLP = seats.lifePoints[size_t(first)];
        board.secondCaption = seats.names[size_t(1 - first)] + u':';
        board.secondLP = seats.lifePoints[size_t(1 - first)];
        // A duellist's turn without a phase lights no label, but its name is shown.
        board.lit = seats.phase < PhaseCount ? seats.phase : 0;
        // The colour is blue when the phase belongs to the bottom seat's duellist and red
        // otherwise.
        board.litColor = phaseLabelColor(seats.phaseSeat != first);
        board.ownerColor = board.litColor;
        board.owner = phaseOwner(seats.names[size_t(seats.phaseSeat)], seats.phase);
        return board;
    }
    const DuelState::PhaseLights &lights = duel.phaseLights();
    board.firstCaption = QStringLiteral("Your LP:");
    board.firstLP = duel.MyLP();
    board.secondCaption = QStringLiteral("Opp.`s LP:");
    board.secondLP = duel.OppLP();
    board.lit = lights.lit;
    board.litColor = phaseLabelColor(lights.opponent);
    // The name and its colour follow the turn's owner rather than whoever lit the label. So a 7
    // lit by the opponent shows the player's name in blue while the label itself is red.
    const bool opponents = turnIsOthers(lights);
    board.owner = phaseOwner(opponents ? duel.OpponentName() : player, lights.lit);
    board.ownerColor = phaseLabelColor(opponents);
    return board;
}

void JumpPhase(TablePlay &play, qint16 phase)
{
    play.duel.setCurrentPhase(phase);
    // Only 1..7 have an announcement. Any other number is still stored, sent and shown, with no
    // label lit.
    if (isPhase(phase))
        play.logPlayer(QString::fromLatin1(Phases[size_t(phase - 1)].announcement));
    play.sender.SendToOpponent(wire::encode(wire::Phase{phase}));
    ShowPhase(play.duel);
}

void nextPhase(TablePlay &play)
{
    // Advancing a phase without a connection marks the duel as played alone.
    if (!play.connected())
        play.duel.setPlayedAlone(true);
    const int next = play.duel.CurrentPhase() + 1;
    // After 7 the cycle returns to 1: with CurrentPhase 7, next is 8, which is not a phase, so 1
    // is taken.
    JumpPhase(play, qint16(isPhase(next) ? next : 1));
}

void endTurn(TablePlay &play)
{
    // The jump lights "Opp. Turn" alone already.
    JumpPhase(play, PhaseCount);
}

void rollDie(TablePlay &play)
{
    play.logPlayer(QStringLiteral(" has rolled a ") +
                   QString::number(RandomBetween(play.random, 1, 6)));
}

CoinToss::CoinToss(TablePlay &play, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_play(play)
    , m_clock(clock)
{
    // As a single shot, each toss gets exactly one timeout, which calls land.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CoinToss::land);
}

void CoinToss::flipcoin()
{
    // A toss that is already waiting is not restarted, so repeated clicks give a single result.
    if (m_timer.isActive())
        return;
    m_timer.start(RandomBetween(m_play.random, 500, 1000));
}

void CoinToss::land()
{
    // The last digit of the seconds decides; its parity is the parity of the seconds.
    const bool heads = m_clock.now().time().second() % 2 == 1;
    m_play.logPlayer(heads ? QStringLiteral(" flipped heads") : QStringLiteral(" flipped tails"));
    emit landed(heads);
}

} // namespace tavlora
