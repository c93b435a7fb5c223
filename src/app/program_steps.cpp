#include "program_steps.h"

#include "app/app_context.h"
#include "app/startup.h"
#include "base/command_names.h"
#include "base/version.h"
#include "chat/chat_input.h"
#include "decks/deck_loader.h"
#include "net/protocol.h"
#include "table/deck_actions.h"
#include "table/duel_actions.h"
#include "table/field_actions.h"

#include <algorithm>
#include <optional>

namespace tavlora {

namespace {
const QString Game = QStringLiteral("Game");

// Unloads the table controls of every card number (the template, 0, stays).
void unloadTable(TableState &table)
{
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n)
        table.UnloadTableCard(n);
}

// The design-time template (number 0) is never a card; a reset hides whatever it showed.
void hideTemplate(TableState &table)
{
    table.updateSlot(0, [](TableSlot &s) {
        s.visible = false;
        s.nameVisible = false;
        s.borderVisible = false;
        s.counterVisible = false;
        s.picture = QImage();
    });
}

// Both card panels empty and white.
void clearPanels(TablePlay &play)
{
    play.selectedCard.clear();
    play.lastCardPlayed.clear();
}

// What a soft reset and a new duel do alike to this player's side, sending nothing: no draws,
// every zone empty but the table cards numbered in keep, the template hidden, the panels clear
// and no table controls loaded but the kept cards'.
void clearSide(TablePlay &play, const QList<int> &keep)
{
    TableState &table = play.table;
    play.duel.setDrawCount(0);
    table.createEmptyZones(keep);
    // The table's entries come back with the first card put down (EnsureTableSlot).
    if (keep.isEmpty())
        table.TableCards().reset(0);
    hideTemplate(table);
    clearPanels(play);
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n)
        if (!keep.contains(n))
            table.UnloadTableCard(n);
}

// Something of a duel is on this side: a card off the pile, or a value the duel moves.
bool duelLeftSomething(const TablePlay &play)
{
    const TableState &table = play.table;
    const DuelState &duel = play.duel;
    const auto used = [](const Zone &zone) {
        const QVector<CardRecord> cards = zone.cards();
        return std::any_of(cards.begin(), cards.end(),
                           [](const CardRecord &card) { return !isLiveCard(card); });
    };
    bool onTable = false;
    for (int n = 1; n <= TableGeometry::MaxTableNo && !onTable; ++n)
        onTable = table.ControlExists(n);
    return onTable || table.HandCards().upperBound() > 0 || table.GraveCards().upperBound() > 0 ||
           used(table.DeckCards()) || used(table.FusionCards()) ||
           duel.MyLP() != DuelState::StartingLP || duel.OppLP() != DuelState::StartingLP ||
           duel.DrawCount() != 0 || duel.CurrentPhase() != DuelState::FirstPhase;
}

void closeTableMenus(Commands &commands)
{
    commands.setEnabled(cmd::GamePlay, false);
    commands.setEnabled(cmd::HP, false);
}
} // namespace

QString startUpState(AppContext &ctx, bool quickStart)
{
    ctx.duel.setOpponentName(DuelState::NoOpponent);
    ctx.log.clear();
    ctx.commands.setVisible(cmd::VerifyUsername, false);
    ctx.commands.setVisible(cmd::SubmitLoss, false);
    ctx.logFile.DuelLogName = startupDuelLogName(ctx);

    ctx.commands.setVisible(cmd::HP, false);
    ctx.duel.setMyLP(DuelState::StartingLP);
    ctx.duel.setOppLP(DuelState::StartingLP);

    const QString firsttime = readStartupSettings(ctx, quickStart);
    setMacroCaptions(ctx.commands, ctx.preferences.Macros);

    ctx.commands.setEnabled(cmd::SearchFusionDeck, false);
    ctx.table.createEmptyZones();
    ctx.session.setMode(ConnectionMode::Alone);
    closeTableMenus(ctx.commands);
    ctx.duel.setCurrentPhase(DuelState::FirstPhase);
    return firsttime;
}

void shutDown(AppContext &ctx)
{
    unloadTable(ctx.table);
    if (ctx.logFile.DuelLogging)
        ctx.logFile.WriteDuelLog(QStringLiteral("User Terminated Program\r\n"), true);
    ctx.logFile.flush();
}

void resetGameState(AppContext &ctx)
{
    // A duel waiting for its dropped opponent ends here too.
    ctx.connection.giveUpWaiting();
    ctx.log.clearCardLinks();
    ctx.session.closeOpponent();
    ctx.duel.setMyLP(DuelState::StartingLP);
    ctx.duel.setOppLP(DuelState::StartingLP);
    ctx.duel.setDrawCount(0);
    unloadTable(ctx.table);
    ctx.table.createEmptyZones();
    hideTemplate(ctx.table);
    ctx.duel.setPlayedAlone(false);
    ctx.duel.setDeckLoaded(false);
    ctx.logFile.DuelLogging = false;
    clearPanels(ctx.tablePlay);
    ctx.session.setMode(ConnectionMode::Alone);
    closeTableMenus(ctx.commands);
    ctx.log.clear();
    ctx.log.AddToLog(QStringLiteral("Game Reset!"), Game, false);
}

void softResetState(AppContext &ctx)
{
    const QString &name = ctx.user.UserName;
    ctx.log.clearCardLinks();
    ctx.duel.setMyLP(DuelState::StartingLP);
    ctx.sender.SendToOpponent(wire::encode(wire::LifePoints{DuelState::StartingLP}));
    ctx.log.AddToLog(name + QStringLiteral(" is now at 8000 LP)"), Game, true);
    // The reset is this player's own: its cards leave both tables, and the opponent's stay on
    // both, given back where this player held them. Otherwise the two tables would disagree
    // until the opponent resets as well (and for good if it never does).
    const QList<int> opponents = handBackTable(ctx.tablePlay);
    // The whole deck comes back into this player's pile: the opponent lets go of the cards of
    // it that crossed into its hand, graveyard or pile. A code a peer that does not know it
    // ignores.
    ctx.sender.SendToOpponent(wire::encode(wire::SoftReset{}));
    clearSide(ctx.tablePlay, opponents);
    ctx.log.clear();
    ctx.log.AddToLog(name + QStringLiteral("`s Game was Soft Reset!"), Game, true);
    ctx.deckEditor.setLocked(true);
    ctx.log.AddToLog(name + QStringLiteral(" has shuffled their deck"), Game, true);
}

void prepareNewDuel(TablePlay &play)
{
    TableState &table = play.table;
    const bool client = play.isClient();
    const std::optional<bool> earlier = table.lastDuelClient();
    table.setLastDuelClient(client);
    if (!earlier || !duelLeftSomething(play))
        return;
    const OwnCards own = gatherOwnCards(table, *earlier);
    clearSide(play, {});
    table.DeckCards().assign(own.pile);
    table.FusionCards().assign(own.fusion);
    renumberDeck(table, client);
    table.CompactDeck();
    DuelState &duel = play.duel;
    duel.setMyLP(DuelState::StartingLP);
    duel.setOppLP(DuelState::StartingLP);
    duel.setCurrentPhase(DuelState::FirstPhase);
    ShowPhase(duel);
    duel.setActiveCard(0);
    duel.setDrawHistory(QString());
    duel.setPlayedAlone(false);
    // The new opponent starts from an empty table too: this is said here only.
    play.log.AddToLog(QStringLiteral("The table was cleared for the new duel."), Game, false);
}

bool ResetGame(AppContext &ctx)
{
    const bool asked =
        ctx.sender.opponentConnected()
            ? ctx.notifier.askYesNo(ResetText::ResetConnected)
            : ctx.notifier.prompt().askYesNo(ResetText::ResetAlone, ResetText::ProgramName);
    if (!asked)
        return false;
    resetGameState(ctx);
    return true;
}

bool SoftReset(AppContext &ctx)
{
    if (!ctx.notifier.prompt().askYesNo(ResetText::SoftResetQuestion, ResetText::ProgramName))
        return false;
    softResetState(ctx);
    return true;
}

} // namespace tavlora
