#include "app/duel_connection.h"
#include "support/test_support.h"
#include "table/duel_actions.h"
#include "table/hand_actions.h"
#include "table/move_actions.h"
#include "table/play_actions.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tavlora;
using namespace tavlora::test;

namespace {

const QString Cleared = QStringLiteral("<Game> The table was cleared for the new duel.");

// The table numbers whose card shows on this side's table.
QList<int> shownCards(const Duellist &side)
{
    QList<int> shown;
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n)
        if (side.ctx.table.ControlExists(n) && side.ctx.table.slot(n).visible)
            shown.append(n);
    return shown;
}

// A duel played a while: cards on the table both ways up, in the hand and the graveyard, life
// points and the phase changed on both sides.
void playAWhile(Duellist &self, Duellist &other)
{
    for (Duellist *side : {&self, &other}) {
        side->drawAndPlay(PlayMode::FaceDown);
        side->drawAndPlay(PlayMode::FaceUp);
        DrawCard(side->ctx.tablePlay, false);
        DrawCard(side->ctx.tablePlay, false);
        putHandCardInGraveyard(side->ctx.tablePlay, 0);
        stepLifePoints(side->ctx.tablePlay, -500);
        JumpPhase(side->ctx.tablePlay, 3);
    }
    const int last = other.drawAndPlay(PlayMode::FaceUp);
    ASSERT_TRUE(waitForMirror(self, last, other.tableName(last)));
}

} // namespace

TEST(NewDuel, ANewOpponentMeetsAClearTableWithThisPlayersDeckWhole)
{
    // Ann's second duel as the host again, and as the client: her cards come back numbered for
    // the half she plays now.
    for (const bool annHostsAgain : {true, false}) {
        const std::string what = annHostsAgain ? "host again" : "client now";
        Duellist ann(QStringLiteral("Ann"));
        {
            Duellist bob(QStringLiteral("Bob"));
            connectDuel(ann, bob);
            playAWhile(ann, bob);
            ASSERT_FALSE(shownCards(ann).isEmpty());
            ASSERT_NE(ann.ctx.duel.OppLP(), DuelState::StartingLP);
            bob.ctx.session.stop();
            ASSERT_TRUE(ann.waitForLine(QStringLiteral("<Game> Disconnected!"))) << what;
        }
        EXPECT_FALSE(ann.logged(Cleared)) << what; // the ended duel stays in view until then

        Duellist cy(QStringLiteral("Cy"));
        annHostsAgain ? connectDuel(ann, cy) : connectDuel(cy, ann);
        if (::testing::Test::HasFatalFailure())
            return;

        const TableState &table = ann.ctx.table;
        EXPECT_TRUE(shownCards(ann).isEmpty()) << what;
        EXPECT_EQ(table.HandCards().upperBound(), 0) << what;
        EXPECT_EQ(table.GraveCards().upperBound(), 0) << what;
        QStringList pile = pileNames(table);
        pile.sort();
        QStringList deck = DuelPile;
        deck.sort();
        EXPECT_EQ(pile, deck) << what;
        EXPECT_EQ(table.cardsLeft(), DuelPile.size()) << what;
        QList<int> numbers;
        for (const CardRecord &card : table.DeckCards().cards())
            numbers.append(card.tableNo);
        std::sort(numbers.begin(), numbers.end());
        const int first = annHostsAgain ? 1 : 61;
        EXPECT_EQ(numbers, QList<int>({first, first + 1, first + 2, first + 3, first + 4})) << what;
        const DuelState &duel = ann.ctx.duel;
        EXPECT_EQ(duel.MyLP(), DuelState::StartingLP) << what;
        EXPECT_EQ(duel.OppLP(), DuelState::StartingLP) << what;
        EXPECT_EQ(duel.DrawCount(), 0) << what;
        EXPECT_EQ(duel.CurrentPhase(), DuelState::FirstPhase) << what;
        EXPECT_EQ(duel.phaseLights(), DuelState::PhaseLights{}) << what;
        EXPECT_FALSE(duel.PlayedAlone()) << what;
        EXPECT_TRUE(ann.ctx.lastCardPlayed.plainText().isEmpty()) << what;
        // Told here only; Cy's first duel had nothing to clear.
        EXPECT_TRUE(ann.logged(Cleared)) << what;
        EXPECT_FALSE(cy.logged(QStringLiteral("<Ann> The table was cleared for the new duel.")))
            << what;
        EXPECT_FALSE(cy.logged(Cleared)) << what;

        // The new duel is played on tables that agree.
        const int anns = ann.drawAndPlay(PlayMode::FaceUp);
        EXPECT_TRUE(waitForMirror(cy, anns, ann.tableName(anns))) << what;
        const int cys = cy.drawAndPlay(PlayMode::FaceUp);
        EXPECT_TRUE(waitForMirror(ann, cys, cy.tableName(cys))) << what;
        EXPECT_EQ(shownCards(ann), shownCards(cy)) << what;
        for (const int n : shownCards(ann))
            EXPECT_EQ(ann.ctx.table.slot(n).nameCaption, cy.ctx.table.slot(n).nameCaption)
                << what << " card " << n;
    }
}
