#include "app/program_folder.h"
#include "app/program_steps.h"
#include "chat/duel_log_file.h"
#include "net/recording_sender.h"
#include "support/test_support.h"

#include <QTextBlock>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::cardNamed;
using tavlora::test::TestProgram;

namespace {

// A context whose messages are recorded, with a duel under way: life points, draws, cards in
// every zone and on the table, panels, a loaded deck, the menus open.
struct DuelUnderWay {
    TestProgram program;
    RecordingSender sent;
    std::unique_ptr<AppContext> ctx;

    DuelUnderWay()
    {
        ctx = std::make_unique<AppContext>(
            program.dir.path(), AppContext::Services{&program.prompt, &program.clock,
                                                     &program.random, &program.urls, &sent});
        ctx->user.UserName = QStringLiteral("Ann");
        AppContext &c = *ctx;
        c.duel.setMyLP(1200);
        c.duel.setOppLP(300);
        c.duel.setDrawCount(9);
        c.duel.setDeckLoaded(true);
        c.duel.setPlayedAlone(true);
        c.duel.setOpponentName(QStringLiteral("Bob"));
        c.table.DeckCards().assign({cardNamed("DRAWN", 1), cardNamed("Storm Wolf", 2)});
        c.table.HandCards().append(cardNamed("Ember Drake", 3));
        c.table.GraveCards().append(cardNamed("Mirror Snare", 4));
        c.table.FusionCards().append(cardNamed("Twin Fang Chimera", 5));
        c.table.EnsureTableSlot(6);
        c.table.EnsureTableSlot(0);
        c.table.setZoneGrid(2, 1, 6);
        c.selectedCard.setPlainText(QStringLiteral("Storm Wolf"));
        c.lastCardPlayed.setBackgroundColor(QColor(0xFF, 0x80, 0x00));
        c.log.AddToLog(QStringLiteral("hello"), QStringLiteral("Ann"), false);
        c.commands.setEnabled(QStringLiteral("gameplay"), true);
        c.commands.setEnabled(QStringLiteral("HP"), true);
        c.session.setMode(ConnectionMode::Host);
        sent.sent.clear();
    }

    QStringList logLines() const
    {
        QStringList lines;
        for (QTextBlock b = ctx->log.document()->begin(); b.isValid(); b = b.next())
            if (!b.text().isEmpty())
                lines.append(b.text());
        return lines;
    }
    void expectEmptyZonesAndPanels() const
    {
        const TableState &t = ctx->table;
        EXPECT_EQ(t.DeckCards().upperBound(), 60);
        EXPECT_EQ(t.HandCards().upperBound(), 0);
        EXPECT_EQ(t.GraveCards().upperBound(), 0);
        EXPECT_EQ(t.FusionCards().upperBound(), 0);
        EXPECT_EQ(t.ZoneGrid(2, 1), 0);
        EXPECT_FALSE(t.ControlExists(6));
        EXPECT_TRUE(t.ControlExists(0)); // the template stays
        EXPECT_EQ(ctx->duel.DrawCount(), 0);
        EXPECT_EQ(ctx->duel.MyLP(), 8000);
        for (const CardPanel *panel : {&ctx->selectedCard, &ctx->lastCardPlayed}) {
            EXPECT_TRUE(panel->plainText().isEmpty());
            EXPECT_EQ(panel->backgroundColor(), QColor(0xFF, 0xFF, 0xFF));
        }
    }
};

} // namespace

TEST(ProgramSteps, ResetGameStartsAfreshWithoutADeck)
{
    DuelUnderWay d;
    d.ctx->logFile.DuelLogging = true;
    resetGameState(*d.ctx);
    d.expectEmptyZonesAndPanels();
    const AppContext &c = *d.ctx;
    EXPECT_EQ(c.duel.OppLP(), 8000);
    EXPECT_FALSE(c.duel.DeckLoaded());
    EXPECT_FALSE(c.duel.PlayedAlone());
    EXPECT_FALSE(c.logFile.DuelLogging);
    EXPECT_EQ(c.session.mode(), ConnectionMode::Alone);
    EXPECT_FALSE(c.commands.isEnabled(QStringLiteral("gameplay")));
    EXPECT_FALSE(c.commands.isEnabled(QStringLiteral("HP")));
    EXPECT_EQ(d.logLines(), QStringList({"<Game> Game Reset!"}));
    EXPECT_TRUE(d.sent.sent.empty()); // shown locally only
}

TEST(ProgramSteps, SoftResetKeepsTheDuelAndLocksTheEditor)
{
    DuelUnderWay d;
    softResetState(*d.ctx);
    d.expectEmptyZonesAndPanels();
    const AppContext &c = *d.ctx;
    EXPECT_EQ(c.duel.OppLP(), 300); // the opponent's points are the opponent's
    EXPECT_TRUE(c.duel.DeckLoaded());
    EXPECT_TRUE(c.duel.PlayedAlone());
    EXPECT_EQ(c.session.mode(), ConnectionMode::Host);
    EXPECT_TRUE(c.deckEditor.locked());
    EXPECT_EQ(d.sent.toOpponent(), QStringList({"nl~8000", "ch~<Game> Ann is now at 8000 LP)",
                                                "ch~<Game> Ann`s Game was Soft Reset!",
                                                "ch~<Game> Ann has shuffled their deck"}));
    EXPECT_EQ(d.logLines(), QStringList({"<Game> Ann`s Game was Soft Reset!",
                                         "<Game> Ann has shuffled their deck"}));
}

TEST(ProgramSteps, EveryWayOutWritesTheBufferedDuelLog)
{
    for (const bool byShutdown : {true, false}) {
        TestProgram p;
        DuelLogFile &file = p.ctx->logFile;
        file.DuelLogging = true;
        file.DuelLogName = QStringLiteral("1-14_9_5_Bob.tvla");
        file.WriteDuelLog(QStringLiteral("<Ann> still in the buffer"));
        const QString path = p.path(file.DuelLogName);
        EXPECT_TRUE(tavlora::test::readFile(path).isEmpty());
        QByteArray expected = scrambleLine("<Ann> still in the buffer");
        if (byShutdown) {
            shutDown(*p.ctx);
            expected += "\r\n" + scrambleLine("User Terminated Program");
        }
        p.ctx.reset(); // the program ends, whichever way
        EXPECT_TRUE(tavlora::test::readFile(path).startsWith(expected)) << byShutdown;
    }
}

TEST(ProgramFolder, OnlyAnotherProgramHoldingTheLockRefusesTheStart)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/tavlora.lock");
    QLockFile first(path);
    EXPECT_EQ(lockProgramFolder(first), FolderLock::Held);
    QLockFile second(path);
    EXPECT_EQ(lockProgramFolder(second), FolderLock::Taken);
    QLockFile unwritable(dir.path() + QStringLiteral("/no/such/folder/tavlora.lock"));
    EXPECT_EQ(lockProgramFolder(unwritable), FolderLock::Unwritable);
}
