#include "duel_state.h"

namespace tavlora {

namespace {
// Stores value and tells whether it changed.
template <typename T> bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void DuelState::setMyLP(qint16 value)
{
    if (assign(m_myLP, value))
        emit lifePointsChanged();
}

void DuelState::setOppLP(qint16 value)
{
    if (assign(m_oppLP, value))
        emit lifePointsChanged();
}

void DuelState::setCurrentPhase(qint16 phase)
{
    if (assign(m_phase, phase))
        emit phaseChanged(phase);
}

void DuelState::setActiveCard(qint16 tableNo)
{
    if (assign(m_activeCard, tableNo))
        emit activeCardChanged(tableNo);
}

void DuelState::setDrawCount(qint16 count)
{
    if (assign(m_drawCount, count))
        emit drawCountChanged(count);
}

void DuelState::setDrawHistory(const QString &history)
{
    if (assign(m_drawHistory, history))
        emit drawHistoryChanged();
}

void DuelState::setDeckLoaded(bool loaded)
{
    if (assign(m_deckLoaded, loaded))
        emit deckLoadedChanged(loaded);
}

void DuelState::setPlayedAlone(bool alone)
{
    if (assign(m_playedAlone, alone))
        emit playedAloneChanged(alone);
}

void DuelState::setOpponentName(const QString &name)
{
    if (assign(m_opponentName, name))
        emit opponentNameChanged(name);
}

} // namespace tavlora
