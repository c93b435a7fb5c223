/*
 * Tests the program's reset, new-duel, shutdown and folder-lock steps against an AppContext built
 * on TestProgram services and a RecordingSender that captures what would go to the opponent. Most
 * tests start from DuelUnderWay, which fills every zone, the table, the panels, the log and the
 * menus, then clears the sent messages so only the step under test shows up. Each step is called
 * directly. The test then reads the table, the duel counters, the log document, the prompt record
 * and the sent bodies to check what changed and what stayed. The deck test instead loads a copied
 * fixture and plays cards through the real draw and play actions before resetting.
 */
#include "app/program_folder.h"
#include "app/program_steps.h"
#include "base/version.h"
#include "chat/duel_log_file.h"
#include "decks/deck_loader.h"
#include "net/recording_sender.h"
#include "support/test_support.h"
#include "table/hand_actions.h"
#include "table/move_actions.h"
#include "table/play_actions.h"

#include <QTextBlock>

#include <functional>
#include <optional>
#include <set>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::cardNamed;
using tavlora::test::TestProgram;

namespace {

// A context whose messages are recorded, with a duel under way: life points, draws, cards in
// every zone and on the table, panels, a loaded deck, the menus open.
struct DuelUnderWay {
    TestProgram program;
    // Captures every body the context sends; the constructor clears it last, so nothing sent
    // during set-up reaches the assertions.
    RecordingSender sent;
    // Built in the constructor body because its services point into program and sent, which are
    // declared, and so constructed, before it.
    std::unique_ptr<AppContext> ctx;

    DuelUnderWay()
    {
        ctx = std::make_unique<AppContext>(
            program.dir.path(), AppContext::Services{&program.prompt, &program.clock,
                                                     &program.random, &program.urls, &sent});
        // The soft reset test expects this name in its chat and log lines.
        ctx->user.UserName = QStringLiteral("Ann");
        AppContext &c = *ctx;
        // The values differ from what a reset leaves (8000 points, no draws), so a reset shows up,
        // and the cancelled-question cases can see them unchanged.
        c.duel.setMyLP(1200);
        c.duel.setOppLP(300);
        c.duel.setDrawCount(9);
        c.duel.setDeckLoaded(true);
        c.duel.setPlayedAlone(true);
        c.duel.setOpponentName(QStringLiteral("Bob"));
        // A two-card pile. After either reset the tests expect an upper bound of 60, whatever was
        // here.
        c.table.DeckCards().assign({cardNamed("DRAWN", 1), cardNamed("Storm Wolf", 2)});
        c.table.HandCards().append(cardNamed("Ember Drake", 3));
        c.table.GraveCards().append(cardNamed("Mirror Snare", 4));
        c.table.FusionCards().append(cardNamed("Twin Fang Chimera", 5));
        // Card 6 is a real table card that both resets must remove; slot 0 is made visible with a
        // name and picture below so its blanking can be checked.
        c.table.EnsureTableSlot(6);
        c.table.EnsureTableSlot(0);
        c.table.updateSlot(0, [](TableSlot &s) {
            s.visible = true;
            s.nameVisible = true;
            s.picture = QImage(4, 4, QImage::Format_RGB32);
        });
        // Puts card 6 in row 2, column 1; the shared expectations check that this cell reads 0
        // afterwards.
        c.table.setZoneGrid(2, 1, 6);
        c.selectedCard.setPlainText(QStringLiteral("Storm Wolf"));
        // Orange, so a reset back to white is visible.
        c.lastCardPlayed.setBackgroundColor(QColor(0xFF, 0x80, 0x00));
        // Both reset tests expect the log to hold only their own lines afterwards, so this line
        // must be gone.
        c.log.AddToLog(QStringLiteral("hello"), QStringLiteral("Ann"), false);
        c.commands.setEnabled(QStringLiteral("gameplay"), true);
        c.commands.setEnabled(QStringLiteral("HP"), true);
        // Host, so the full reset's switch to Alone and the soft reset's keeping of Host can both
        // be seen.
        c.session.setMode(ConnectionMode::Host);
        sent.sent.clear();
    }

    // Walks the log document block by block and skips empty blocks, so tests compare only the
    // lines that carry text.
    QStringList logLines() const
    {
        QStringList lines;
        for (QTextBlock b = ctx->log.document()->begin(); b.isValid(); b = b.next())
            if (!b.text().isEmpty())
                lines.append(b.text());
        return lines;
    }
    // Holds the expectations both resets share, so each reset test adds only what differs: the
    // opponent's points, the flags, the mode and what was sent.
    void expectEmptyZonesAndPanels() const
    {
        const TableState &t = ctx->table;
        EXPECT_EQ(t.DeckCards().upperBound(), 60);
        EXPECT_EQ(t.HandCards().upperBound(), 0);
        EXPECT_EQ(t.GraveCards().upperBound(), 0);
        EXPECT_EQ(t.FusionCards().upperBound(), 0);
        EXPECT_EQ(t.ZoneGrid(2, 1), 0);
        EXPECT_FALSE(t.ControlExists(6));
        EXPECT_TRUE(t.ControlExists(0)); // the template stays, hidden and blank
        EXPECT_TRUE(t.slot(0).area().isEmpty());
        EXPECT_FALSE(t.slot(0).nameVisible);
        EXPECT_TRUE(t.slot(0).picture.isNull());
        EXPECT_EQ(ctx->duel.DrawCount(), 0);
        EXPECT_EQ(ctx->duel.MyLP(), 8000);
        for (const CardPanel *panel : {&ctx->selectedCard, &ctx->lastCardPlayed}) {
            EXPECT_TRUE(panel->plainText().isEmpty());
            EXPECT_EQ(panel->backgroundColor(), QColor(0xFF, 0xFF, 0xFF));
        }
    }
};

} // namespace

// The full reset also ends the duel itself, so the opponent's points, the deck and play-alone
// flags, logging, the mode and the menus all go back as well.
TEST(ProgramSteps, ResetGameStartsAfreshWithoutADeck)
{
    DuelUnderWay d;
    // Logging is switched on so the reset can be seen switching it off.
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
    // Unlike after a soft reset, the table's entries stand at 121 straight away.
    EXPECT_EQ(c.table.TableCards().upperBound(), 121);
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
    // The editor ends up locked, as the soft-reset question tells the user it will be.
    EXPECT_TRUE(c.deckEditor.locked());
    // The table's entries come back with the first card put down.
    EXPECT_EQ(c.table.TableCards().upperBound(), 0);
    d.ctx->table.EnsureTableSlot(40);
    // Putting down card 40 is enough to bring the entries back to 121.
    EXPECT_EQ(c.table.TableCards().upperBound(), 121);
    // The opponent first gets the new life points as nl~8000 with a chat line, then sr~, then the
    // reset and shuffle chat lines. Only those last two chat lines also go into the local log.
    EXPECT_EQ(d.sent.toOpponent(), QStringList({"nl~8000", "ch~<Game> Ann is now at 8000 LP)",
                                                "sr~", "ch~<Game> Ann`s Game was Soft Reset!",
                                                "ch~<Game> Ann has shuffled their deck"}));
    EXPECT_EQ(d.logLines(), QStringList({"<Game> Ann`s Game was Soft Reset!",
                                         "<Game> Ann has shuffled their deck"}));
}

TEST(ProgramSteps, ASoftResetHandsEveryTableCardBackToItsOwner)
{
    // Ann hosts: 1..59 are her cards, 61..119 Bob's. Whoever holds each card now, hers leave
    // both tables and his stay on both, given back where she held one.
    DuelUnderWay d;
    AppContext &c = *d.ctx;
    struct Card {
        int n;
        bool heldByAnn;
    };
    // Tracing the numbering: 6 is Ann's and she holds it, 7 is Ann's but Bob holds it, 65 is Bob's
    // but Ann holds it, and 66 is Bob's and he holds it.
    const Card cards[] = {{6, true}, {7, false}, {65, true}, {66, false}};
    for (const Card &card : cards) {
        c.table.EnsureTableSlot(card.n);
        CardRecord record = cardNamed(QStringLiteral("Storm Wolf"), card.n);
        record.controlled = card.heldByAnn;
        // Only 66 is face down, to show that a card which stays keeps that flag.
        record.faceDown = card.n == 66;
        if (card.n == 65) { // in the zone Ann put it in when she took it
            record.row = 2;
            record.column = 3;
        }
        c.table.TableCards().set(card.n, record);
        c.table.updateSlot(card.n, [](TableSlot &s) { s.visible = true; });
    }
    // Card 65 sits in the cell matching its row and column; 66 sits in another cell, which should
    // survive the reset.
    c.table.setZoneGrid(2, 3, 65);
    c.table.setZoneGrid(0, 2, 66);
    softResetState(c);

    QStringList table;
    for (const QString &body : d.sent.toOpponent())
        if (body.startsWith(u"rc~") || body.startsWith(u"co~"))
            table.append(body);
    // Each of Ann's cards is sent as rc~. A co~ goes first for each card whose holder is not its
    // owner: 7 before its removal, and 65, which then stays. Card 66 needs no message.
    EXPECT_EQ(table, QStringList({"rc~6", "co~7:1", "rc~7", "co~65:0"}));
    EXPECT_FALSE(c.table.ControlExists(6));
    EXPECT_FALSE(c.table.ControlExists(7));
    for (const int n : {65, 66}) {
        EXPECT_TRUE(c.table.slot(n).visible) << n;
        EXPECT_FALSE(c.table.TableCards()[n].controlled) << n;
        EXPECT_EQ(c.table.TableCards()[n].name, QStringLiteral("Storm Wolf")) << n;
    }
    // Back with its owner, 65 takes the opponent's border.
    EXPECT_EQ(c.table.slot(65).borderColor, TableColors::opponentBorder());
    EXPECT_TRUE(c.table.TableCards()[66].faceDown);
    EXPECT_EQ(c.table.ZoneGrid(2, 3), 0); // given back, its zone on Ann's side is free
    EXPECT_EQ(c.table.ZoneGrid(0, 2), 66);
    // The pile is rebuilt to the same bound as in the shared expectations.
    EXPECT_EQ(c.table.DeckCards().upperBound(), 60);
}

TEST(ProgramSteps, EachResetAsksItsQuestionAndNoChangesNothing)
{
    const QString softQuestion = QStringLiteral(
        "Do you want to soft reset?\r\nYour deck/hand/graveyard will all be put back into your "
        "deck.\r\nYou`ll be taken to the Deck Maker Window where you may add in Side Deck "
        "cards.\r\nYou`ll remain connected to your opponent.\r\nThe Deck Maker will allow you "
        "to add in cards from your Side Deck, Everything else is locked");
    struct Case {
        bool soft;
        bool connected;
        QString question;
        QString caption;
    };
    // Only a full reset while connected warns of the disconnection and puts the version in the
    // caption; the soft question is the same connected or not.
    const Case cases[] = {
        {false, true,
         "You are currently playing a game, resetting will disconnect you, Do you want to reset?",
         "Tavlora " + appVersion()},
        {false, false, "Are you sure you want to reset?", "Tavlora"},
        {true, true, softQuestion, "Tavlora"},
        {true, false, softQuestion, "Tavlora"},
    };
    for (const Case &c : cases) {
        for (const bool yes : {false, true}) {
            DuelUnderWay d;
            d.sent.connected = c.connected;
            // One scripted answer per run; the assertion below requires that exactly one question
            // was shown.
            d.program.prompt.yesNoAnswers = {yes};
            const QStringList logBefore = d.logLines();
            AppContext &ctx = *d.ctx;
            const bool ran = c.soft ? SoftReset(ctx) : ResetGame(ctx);
            // Labels each failure with the start of the question and the answer given.
            const std::string what = c.question.left(20).toStdString() + (yes ? " yes" : " no");
            EXPECT_EQ(ran, yes) << what;
            ASSERT_EQ(d.program.prompt.shown.size(), 1u) << what;
            EXPECT_EQ(d.program.prompt.shown[0].kind, QStringLiteral("question"));
            EXPECT_EQ(d.program.prompt.shown[0].text, c.question) << what;
            EXPECT_EQ(d.program.prompt.shown[0].caption, c.caption) << what;
            // On yes, only the points and the lock are checked; the state tests above cover the
            // rest.
            if (yes) {
                EXPECT_EQ(ctx.duel.MyLP(), 8000) << what;
                EXPECT_EQ(ctx.deckEditor.locked(), c.soft) << what;
                continue;
            }
            // On no, every value the fixture set is still there, nothing was logged and nothing
            // was sent.
            EXPECT_EQ(ctx.duel.MyLP(), 1200) << what;
            EXPECT_EQ(ctx.duel.DrawCount(), 9) << what;
            EXPECT_EQ(ctx.table.HandCards().upperBound(), 1) << what;
            EXPECT_TRUE(ctx.table.ControlExists(6)) << what;
            EXPECT_EQ(ctx.session.mode(), ConnectionMode::Host) << what;
            EXPECT_FALSE(ctx.deckEditor.locked()) << what;
            EXPECT_EQ(d.logLines(), logBefore) << what;
            EXPECT_TRUE(d.sent.sent.empty()) << what;
        }
    }
}

TEST(ProgramSteps, AfterEitherResetTheDeckComesBackWhole)
{
    using Names = std::multiset<QString>;
    // A multiset, so duplicates such as the two Storm Wolf entries count and a lost copy shows up.
    auto names = [](const Zone &zone) {
        Names out;
        for (const CardRecord &card : zone.cards())
            out.insert(card.name);
        return out;
    };
    for (const bool soft : {false, true}) {
        RecordingSender sent;
        sent.connected = true;
        TestProgram program(&sent);
        program.copyFixture(QStringLiteral("small"));
        AppContext &c = *program.ctx;
        // These entries yield four pile cards and one fusion card, as the asserts below confirm.
        c.deckList.setEntries({"2 Tst Storm Wolf", "1 Tst Ember Drake", "1 Tst Mirror Snare",
                               "1 Tst Twin Fang Chimera", DeckList::SideDeckMarker});
        LoadDeckIntoQ(c.deckPlay, c.deckList);
        const Names pile = names(c.table.DeckCards());
        const Names fusion = names(c.table.FusionCards());
        ASSERT_EQ(pile.size(), 4u);
        ASSERT_EQ(fusion.size(), 1u);

        // One card into the graveyard, one out of the game from the hand, one out of the game
        // from the table, one left in the hand.
        for (int i = 0; i < 4; ++i)
            DrawCard(c.tablePlay, false);
        // Tracing the hand: four drawn, one to the graveyard leaves 3, one out of the game leaves
        // 2, one played leaves 1.
        putHandCardInGraveyard(c.tablePlay, 0);
        removeHandCardFromGame(c.tablePlay, 0);
        playFromHand(c.tablePlay, 0, PlayMode::FaceUp);
        const qint16 played = c.duel.ActiveCard();
        ASSERT_TRUE(c.table.slot(played).visible);
        // Takes no index; the card just played, recorded as the active card, is the one whose slot
        // empties.
        removeTableCardFromGame(c.tablePlay);
        ASSERT_TRUE(c.table.slot(played).area().isEmpty());
        ASSERT_EQ(c.table.HandCards().upperBound(), 1);
        ASSERT_EQ(c.table.GraveCards().upperBound(), 1);

        // The reset alone does not refill the zones under test, so the deck is loaded again before
        // comparing.
        soft ? softResetState(c) : resetGameState(c);
        LoadDeckIntoQ(c.deckPlay, c.deckList);
        EXPECT_EQ(names(c.table.DeckCards()), pile) << soft;
        EXPECT_EQ(names(c.table.FusionCards()), fusion) << soft;
        EXPECT_EQ(c.table.HandCards().upperBound(), 0) << soft;
        EXPECT_EQ(c.table.GraveCards().upperBound(), 0) << soft;
        // and the table takes cards again
        DrawCard(c.tablePlay, false);
        playFromHand(c.tablePlay, 0, PlayMode::FaceUp);
        EXPECT_TRUE(c.table.slot(c.duel.ActiveCard()).visible) << soft;
        EXPECT_FALSE(c.table.TableCards()[c.duel.ActiveCard()].name.isEmpty()) << soft;
    }
}

TEST(ProgramSteps, ANewDuelClearsOnlyWhatAnEarlierDuelLeft)
{
    // Ann's deck as Listen numbered it for the host: three cards in the pile, a fusion card.
    const QStringList names = {"Storm Wolf", "Ember Drake", "Mirror Snare"};
    const QString fusionName = QStringLiteral("Twin Fang Chimera");
    struct Case {
        const char *what;
        bool earlierDuel;
        std::function<void(AppContext &)> play;
        bool cleared;
    };
    // A first duel, or an earlier duel with nothing changed, leaves the table alone; any change
    // after an earlier duel makes the step clear it.
    const Case cases[] = {
        {"an untouched table", true, [](AppContext &) {}, false},
        {"the first duel, cards in hand", false,
         [](AppContext &c) { DrawCard(c.tablePlay, false); }, false},
        {"a card drawn", true, [](AppContext &c) { DrawCard(c.tablePlay, false); }, true},
        {"life points", true, [](AppContext &c) { c.duel.setMyLP(7000); }, true},
        {"the opponent's life points", true, [](AppContext &c) { c.duel.setOppLP(100); }, true},
        {"a phase", true, [](AppContext &c) { c.duel.setCurrentPhase(4); }, true},
        {"the fusion card and an opponent's card on the table", true,
         [](AppContext &c) {
             for (const int n : {4, 64}) {
                 c.table.EnsureTableSlot(n);
                 c.table.updateSlot(n, [](TableSlot &s) { s.visible = true; });
             }
             CardRecord fusion = c.table.FusionCards()[1];
             fusion.faceDown = true;
             fusion.controlled = true;
             // The fusion card goes onto the table face down and held, as card 4, next to an
             // opponent's card 64.
             c.table.TableCards().set(4, fusion);
             c.table.TableCards().set(64, cardNamed(QStringLiteral("Pale Moth"), 64));
             // Renamed in the fusion zone, so the clear must restore the original name, which the
             // check on back.name expects.
             c.table.FusionCards().modify(1, [](CardRecord &card) { card.name = "DRAWN"; });
         },
         true},
    };
    for (const Case &k : cases) {
        RecordingSender sent;
        TestProgram program(&sent);
        AppContext &c = *program.ctx;
        c.session.setMode(ConnectionMode::Host);
        c.duel.setDeckLoaded(true);
        QVector<CardRecord> deck;
        for (int i = 0; i < names.size(); ++i)
            deck.append(cardNamed(names[i], i + 1));
        c.table.DeckCards().assign(deck);
        // Numbered 4, after the three pile cards 1 to 3; the cleared fusion zone must keep this
        // number.
        CardRecord fusion = cardNamed(fusionName, 4);
        fusion.fromFusion = true;
        c.table.FusionCards().assign({fusion});
        // Records an earlier duel as a host's; without it the step treats this as the first duel.
        if (k.earlierDuel)
            c.table.setLastDuelClient(false);
        k.play(c);
        sent.sent.clear();
        const QStringList pileBefore = test::pileNames(c.table);
        const int handBefore = c.table.HandCards().upperBound();

        prepareNewDuel(c.tablePlay);
        EXPECT_TRUE(sent.sent.empty()) << k.what;
        // Whatever was recorded before, the step records this duel as a host's.
        EXPECT_EQ(c.table.lastDuelClient(), std::optional<bool>(false)) << k.what;
        // The log line is the only sign of a clear, since nothing is sent.
        const bool told = c.log.document()->toPlainText().contains(
            QStringLiteral("The table was cleared for the new duel."));
        EXPECT_EQ(told, k.cleared) << k.what;
        if (!k.cleared) {
            EXPECT_EQ(test::pileNames(c.table), pileBefore) << k.what;
            EXPECT_EQ(c.table.HandCards().upperBound(), handBefore) << k.what;
            continue;
        }
        QStringList pile = test::pileNames(c.table);
        pile.sort();
        QStringList sorted = names;
        sorted.sort();
        EXPECT_EQ(pile, sorted) << k.what;
        // Three cards left, all from the pile, since the fusion card is not counted among them.
        EXPECT_EQ(c.table.cardsLeft(), 3) << k.what;
        ASSERT_EQ(c.table.FusionCards().upperBound(), 1) << k.what;
        const CardRecord &back = c.table.FusionCards()[1];
        EXPECT_EQ(back.name, fusionName) << k.what;
        EXPECT_EQ(back.tableNo, 4) << k.what;
        EXPECT_FALSE(back.faceDown || back.controlled) << k.what;
        EXPECT_FALSE(c.table.ControlExists(4) || c.table.ControlExists(64)) << k.what;
        EXPECT_EQ(c.table.HandCards().upperBound(), 0) << k.what;
        EXPECT_EQ(c.duel.MyLP(), 8000) << k.what;
        EXPECT_EQ(c.duel.OppLP(), 8000) << k.what;
        EXPECT_EQ(c.duel.CurrentPhase(), 1) << k.what;
        EXPECT_EQ(c.duel.DrawCount(), 0) << k.what;
    }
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
        // Nothing is on disk yet: the line is still in the buffer.
        EXPECT_TRUE(tavlora::test::readFile(path).isEmpty());
        QByteArray expected = scrambleLine("<Ann> still in the buffer");
        if (byShutdown) {
            shutDown(*p.ctx);
            // A shutdown adds a termination line after a CRLF; the plain exit writes only the
            // buffered line.
            expected += "\r\n" + scrambleLine("User Terminated Program");
        }
        p.ctx.reset(); // the program ends, whichever way
        // Checks only the start, so anything written after the expected lines does not matter.
        EXPECT_TRUE(tavlora::test::readFile(path).startsWith(expected)) << byShutdown;
    }
}

TEST(ProgramFolder, OnlyAnotherProgramHoldingTheLockRefusesTheStart)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/tavlora.lock");
    QLockFile first(path);
    // A second QLockFile on the same path, even in the same process, finds the lock taken.
    EXPECT_EQ(lockProgramFolder(first), FolderLock::Held);
    QLockFile second(path);
    EXPECT_EQ(lockProgramFolder(second), FolderLock::Taken);
    QLockFile unwritable(dir.path() + QStringLiteral("/no/such/folder/tavlora.lock"));
    // A path inside a folder that does not exist gives Unwritable rather than Taken.
    EXPECT_EQ(lockProgramFolder(unwritable), FolderLock::Unwritable);
}
