#pragma once

#include <QObject>
#include <QString>

#include <array>

namespace tavlora {

// The duel's own values beside the zones: life points, phase, the active card, the draw count
// and history, whether a deck is loaded, whether the player played alone, and the opponent's
// name. Each setter announces a change only when the value really changed, so views follow the
// state without being told.
class DuelState : public QObject {
    Q_OBJECT
public:
    static constexpr qint16 StartingLP = 8000;
    static constexpr qint16 FirstPhase = 1;
    static inline const QString NoOpponent = QStringLiteral("CPU");

    explicit DuelState(QObject *parent = nullptr)
        : QObject(parent)
    {}

    qint16 MyLP() const { return m_myLP; }
    qint16 OppLP() const { return m_oppLP; }
    void setMyLP(qint16 value);
    void setOppLP(qint16 value);

    // 1..6 for the phases of the player's turn, 7 for the opponent's turn.
    qint16 CurrentPhase() const { return m_phase; }
    void setCurrentPhase(qint16 phase);

    // What the seven phase labels show: the lit label (1..7, 0 for none) and whether it is the
    // opponent's phase as last announced rather than the player's own. The player's own phase
    // and the opponent's share the labels, so they show whichever was shown last.
    struct PhaseLights {
        qint16 lit = FirstPhase;
        bool opponent = false;
        bool operator==(const PhaseLights &) const = default;
    };
    const PhaseLights &phaseLights() const { return m_phaseLights; }
    void setPhaseLights(PhaseLights lights);

    qint16 ActiveCard() const { return m_activeCard; }
    void setActiveCard(qint16 tableNo);

    qint16 DrawCount() const { return m_drawCount; }
    void setDrawCount(qint16 count);

    const QString &DrawHistory() const { return m_drawHistory; }
    void setDrawHistory(const QString &history);

    bool DeckLoaded() const { return m_deckLoaded; }
    void setDeckLoaded(bool loaded);

    bool PlayedAlone() const { return m_playedAlone; }
    void setPlayedAlone(bool alone);

    const QString &OpponentName() const { return m_opponentName; }
    void setOpponentName(const QString &name);

    // While this program watches: both duellists, as the watched one tells them (seat 0 the host,
    // 1 the client). Not known from a duellist that does not tell them, nor once the watch ends.
    struct Seats {
        bool known = false;
        std::array<QString, 2> names;
        std::array<qint16, 2> lifePoints{StartingLP, StartingLP};
        // The seat whose phase is lit, and the lit label (1..6, 7 that seat's turn, 0 none).
        int phaseSeat = 0;
        qint16 phase = 0;
        bool operator==(const Seats &) const = default;
    };
    const Seats &seats() const { return m_seats; }
    void setSeats(const Seats &seats);

signals:
    void lifePointsChanged();
    void phaseChanged(qint16 phase);
    void phaseLightsChanged();
    void activeCardChanged(qint16 tableNo);
    void drawCountChanged(qint16 count);
    void drawHistoryChanged();
    void deckLoadedChanged(bool loaded);
    void playedAloneChanged(bool alone);
    void opponentNameChanged(const QString &name);
    void seatsChanged();

private:
    qint16 m_myLP = StartingLP;
    qint16 m_oppLP = StartingLP;
    qint16 m_phase = FirstPhase;
    PhaseLights m_phaseLights;
    qint16 m_activeCard = 0;
    qint16 m_drawCount = 0;
    QString m_drawHistory;
    bool m_deckLoaded = false;
    bool m_playedAlone = false;
    QString m_opponentName = NoOpponent;
    Seats m_seats;
};

} // namespace tavlora
