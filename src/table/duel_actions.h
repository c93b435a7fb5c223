#pragma once

#include "base/command_names.h"
#include "base/duel_state.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <array>

namespace tavlora {

class Clock;
struct TablePlay;

// The table's state that is not about cards: life points, the phase of the turn, the end of a
// turn, the coin and the die. Each action changes the duel state (the window follows its
// signals), writes its "Game" line (sent to the opponent as chat) and, for life points and
// phases, sends "nl~" or "cp~". No game rule is enforced: life points may go negative, phases
// may be entered in any order.

// Life points are 16-bit: whatever a step or an answer asks for is held within -32768..32767,
// never wrapped.
qint16 clampLifePoints(qint64 value);

// MyLP becomes value, "nl~" + value is sent and the player's name followed by line is logged.
void setLifePoints(TablePlay &play, qint16 value, const QString &line);

// The life-point steps of the HP and LP menus: a positive amount gains, a negative one loses.
// Sends "nl~" with the new value and logs "<name> gains N LP (total LP)" or "<name> loses N LP
// (total LP)", the total as held.
void stepLifePoints(TablePlay &play, int amount);

// The fourteen step items of the HP menu and the fourteen of the play field's LP menu, by
// name, with the amount each steps by (negative for the Subtract items).
struct LifePointItem {
    QString name;
    int amount;
};
QVector<LifePointItem> lifePointItems();

// HPCustom (and LPCustom): asks "How much LP do you have now?". A whole number (one too large for
// 16 bits is held at the nearest end) becomes MyLP, is sent and logged; anything else, Cancel and
// blanks too, shows "Use numbers only!" and changes nothing.
void customLifePoints(TablePlay &play);

// The seven phases in order: the label's name and caption, what the player's name is followed
// by when the phase is entered, and the Phases menu's item that jumps to it. Phase 7 is the
// opponent's turn, reached by Next Phase and End Turn only.
struct PhaseText {
    const char *label;
    const char *caption;
    const char *announcement;
    const char *item;
};
inline constexpr int PhaseCount = 7;
inline constexpr std::array<PhaseText, PhaseCount> Phases{{
    {"draw", "Draw", " has entered their Draw Phase", cmd::PhaseDraw.latin1()},
    {"standby", "Standby", " has entered their Standby Phase", cmd::PhaseStandby.latin1()},
    {"main1", "Main 1", " has entered their Main 1 Phase", cmd::PhaseMain1.latin1()},
    {"attack", "Attack", " has entered their Attack Phase", cmd::PhaseAttack.latin1()},
    {"main2", "Main 2", " has entered their Main 2 Phase", cmd::PhaseMain2.latin1()},
    {"endphase", "End", " has entered their End Phase", cmd::PhaseEnd.latin1()},
    {"OppTurn", "Opp. Turn", " is done with their turn", ""},
}};

// ShowPhase: the labels show CurrentPhase lit (none when it is outside 1..7).
void ShowPhase(DuelState &duel);
// What a "cp~" from the opponent shows: its phase lit, a number outside 1..7 counting as 7.
// CurrentPhase stays.
void showOpponentPhase(DuelState &duel, int phase);
// The colour the window paints label `phase` (1..7) in: the lit one blue for the player's own
// phase or red for the opponent's, every other black.
QColor phaseLabelColor(const DuelState &duel, int phase);
// The lit label's colour: red for the opponent's phase, blue for the player's own.
QColor phaseLabelColor(bool opponents);

// What this screen's life-point boxes and phase bar show. A duellist sees its own life points in
// the first box and the opponent's in the second; a watcher told the seats sees the duellist at
// the bottom of its table first, each box under that duellist's name and following that
// duellist's life points, and whose phase is lit by name.
struct DuelBoard {
    QString firstCaption;
    qint16 firstLP = 0;
    QString secondCaption;
    qint16 secondLP = 0;
    // The lit phase label (1..7, 0 for none) and its colour: blue for the first box's duellist,
    // red for the other.
    int lit = 0;
    QColor litColor;
    // "NAME: Main 1" (or "NAME: Turn" for a turn without a phase); empty while no phase is lit
    // or the name is not known. Its colour is its duellist's.
    QString owner;
    QColor ownerColor;
};
// Whether the lit phase label belongs to the other duellist rather than this one.
bool turnIsOthers(const DuelState::PhaseLights &lights);
// `bottomIsClient`: the screen shows the client's cards at the bottom (TableSides).
DuelBoard duelBoard(const DuelState &duel, const QString &player, bool bottomIsClient);

// JumpPhase: CurrentPhase becomes phase, its announcement is logged (for 1..7), "cp~" + phase
// is sent and the labels show it. The six phase items jump to 1..6.
void JumpPhase(TablePlay &play, qint16 phase);
// Next Phase: marks PlayedAlone when not connected, then the phase after CurrentPhase in the
// cycle 1..7, 1, ... announced, sent and shown as JumpPhase does.
void nextPhase(TablePlay &play);
// End Turn and End Your Turn: the opponent's turn, phase 7.
void endTurn(TablePlay &play);

// Roll Dice: one six-sided die, "<name> has rolled a x".
void rollDie(TablePlay &play);

// Flip Coin. The toss waits 500..1000 ms, chosen at random, before it reads the clock: an odd
// last digit of the seconds is heads, an even one tails, logged as "<name> flipped heads" or
// "<name> flipped tails". The wait runs on a timer, so the window stays responsive meanwhile;
// a toss asked for while one is pending starts nothing.
class CoinToss : public QObject {
    Q_OBJECT
public:
    CoinToss(TablePlay &play, const Clock &clock, QObject *parent = nullptr);

    void flipcoin();
    bool pending() const { return m_timer.isActive(); }
    // The wait of the pending toss in milliseconds.
    int delay() const { return m_timer.interval(); }

signals:
    // The toss has been logged.
    void landed(bool heads);

private:
    void land();

    TablePlay &m_play;
    const Clock &m_clock;
    QTimer m_timer;
};

} // namespace tavlora
