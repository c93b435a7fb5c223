/*
 * Setters for the duel values, each storing its argument through one helper and emitting its
 * signal only on a real change.
 */
#include "duel_state.h"

namespace tavlora {

namespace {
// Stores value and announces it, only when it changed.
template <typename T, typename Announce> void assign(T &field, const T &value, Announce announce)
{
    // Equal values return early, so setMyLP(8000) on a fresh state emits nothing and a repeated
    // value sends no signal.
    if (field == value)
        return;
    field = value;
    announce();
}
} // namespace

void DuelState::setMyLP(qint16 value)
{
    // Both life point setters share one signal that has no argument, so a listener reads MyLP and
    // OppLP again.
    assign(m_myLP, value, [&] { emit lifePointsChanged(); });
}

void DuelState::setOppLP(qint16 value)
{
    assign(m_oppLP, value, [&] { emit lifePointsChanged(); });
}

void DuelState::setCurrentPhase(qint16 phase)
{
    assign(m_phase, phase, [&] { emit phaseChanged(phase); });
}

void DuelState::setPhaseLights(PhaseLights lights)
{
    assign(m_phaseLights, lights, [&] { emit phaseLightsChanged(); });
}

void DuelState::setActiveCard(qint16 tableNo)
{
    assign(m_activeCard, tableNo, [&] { emit activeCardChanged(tableNo); });
}

void DuelState::setDrawCount(qint16 count)
{
    assign(m_drawCount, count, [&] { emit drawCountChanged(count); });
}

void DuelState::setDrawHistory(const QString &history)
{
    assign(m_drawHistory, history, [&] { emit drawHistoryChanged(); });
}

void DuelState::setDeckLoaded(bool loaded)
{
    assign(m_deckLoaded, loaded, [&] { emit deckLoadedChanged(loaded); });
}

void DuelState::setPlayedAlone(bool alone)
{
    assign(m_playedAlone, alone, [&] { emit playedAloneChanged(alone); });
}

void DuelState::setOpponentName(const QString &name)
{
    assign(m_opponentName, name, [&] { emit opponentNameChanged(name); });
}

void DuelState::setSeats(const Seats &seats)
{
    // Seats compares all its fields, so a change to one seat's name, life points or lit phase
    // emits seatsChanged.
    assign(m_seats, seats, [&] { emit seatsChanged(); });
}

} // namespace tavlora
