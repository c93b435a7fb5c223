/*
 * Checks that DuelState and Commands emit a change signal only when a setter really changes a
 * value, and that each signal carries the new value. DuelState starts at 8000 life points per
 * side, phase 1 and an opponent called CPU; Commands hands out default state for any name it has
 * not been told about.
 */
#include "base/commands.h"
#include "base/duel_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tavlora;

TEST(DuelState, EachConcernAnnouncesARealChangeOnce)
{
    DuelState duel;
    EXPECT_EQ(duel.MyLP(), 8000);
    EXPECT_EQ(duel.OppLP(), 8000);
    EXPECT_EQ(duel.CurrentPhase(), 1);
    EXPECT_EQ(duel.OpponentName(), QStringLiteral("CPU"));

    // Spies attach after the defaults are read, so only the setter calls below are counted.
    QSignalSpy lp(&duel, &DuelState::lifePointsChanged);
    QSignalSpy phase(&duel, &DuelState::phaseChanged);
    QSignalSpy active(&duel, &DuelState::activeCardChanged);
    QSignalSpy draws(&duel, &DuelState::drawCountChanged);
    QSignalSpy history(&duel, &DuelState::drawHistoryChanged);
    QSignalSpy loaded(&duel, &DuelState::deckLoadedChanged);
    QSignalSpy alone(&duel, &DuelState::playedAloneChanged);
    QSignalSpy opponent(&duel, &DuelState::opponentNameChanged);

    // Setting what is already there announces nothing.
    duel.setMyLP(8000);
    duel.setCurrentPhase(1);
    duel.setOpponentName(QStringLiteral("CPU"));
    duel.setDeckLoaded(false);
    // Only the four setters just called with their current values are checked for silence.
    for (const QSignalSpy *spy : {&lp, &phase, &opponent, &loaded})
        EXPECT_EQ(spy->count(), 0);

    duel.setMyLP(7500);
    // Negative life points are accepted and kept as given, as the later OppLP check shows.
    duel.setOppLP(-200);
    duel.setCurrentPhase(7);
    duel.setActiveCard(-1);
    duel.setDrawCount(3);
    duel.setDrawHistory(QStringLiteral("(Storm Wolf)\r\n"));
    duel.setDeckLoaded(true);
    duel.setPlayedAlone(true);
    duel.setOpponentName(QStringLiteral("Bob"));
    // MyLP and OppLP share lifePointsChanged, so two real changes give two signals.
    EXPECT_EQ(lp.count(), 2);
    // takeFirst reads the first emission's argument and removes it from the spy.
    EXPECT_EQ(phase.takeFirst().value(0).toInt(), 7);
    EXPECT_EQ(active.takeFirst().value(0).toInt(), -1);
    EXPECT_EQ(draws.takeFirst().value(0).toInt(), 3);
    EXPECT_EQ(history.count(), 1);
    EXPECT_EQ(loaded.takeFirst().value(0).toBool(), true);
    EXPECT_EQ(alone.takeFirst().value(0).toBool(), true);
    EXPECT_EQ(opponent.takeFirst().value(0).toString(), QStringLiteral("Bob"));
    EXPECT_EQ(duel.OppLP(), -200);
}

// Setting a value a name already has, whether the default or a repeated caption, emits nothing, so
// the seven setter calls below give five changed signals.
TEST(Commands, StatesByNameWithOneSignalPerRealChange)
{
    Commands commands;
    // A name never set reads as an enabled, visible item with its own caption.
    EXPECT_EQ(commands.state(QStringLiteral("drawcard")), CommandState{});
    // The default caption is unset rather than empty, which leaves the item with its own caption.
    EXPECT_FALSE(commands.state(QStringLiteral("drawcard")).caption.has_value());

    QSignalSpy changed(&commands, &Commands::changed);
    commands.setEnabled(QStringLiteral("drawcard"), true); // the default: no change
    EXPECT_EQ(changed.count(), 0);
    commands.setEnabled(QStringLiteral("gameplay"), false);
    commands.setVisible(QStringLiteral("HP"), false);
    commands.setChecked(QStringLiteral("Check1"), true);
    commands.setCaption(QStringLiteral("Macro1"), QStringLiteral("Heads or Tails?"));
    commands.setCaption(QStringLiteral("Macro1"), QStringLiteral("Heads or Tails?"));
    commands.setCaption(QStringLiteral("Macro2"), QString()); // an empty caption is a caption
    ASSERT_EQ(changed.count(), 5);
    // Each signal carries the name whose state changed.
    EXPECT_EQ(changed.at(0).value(0).toString(), QStringLiteral("gameplay"));
    EXPECT_FALSE(commands.isEnabled(QStringLiteral("gameplay")));
    EXPECT_FALSE(commands.isVisible(QStringLiteral("HP")));
    EXPECT_TRUE(commands.state(QStringLiteral("Check1")).checked);
    EXPECT_EQ(commands.state(QStringLiteral("Macro1")).caption, QStringLiteral("Heads or Tails?"));
    EXPECT_EQ(commands.state(QStringLiteral("Macro2")).caption, QString());
}
