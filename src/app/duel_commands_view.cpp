/*
 * Wires the main window's duel menu items, hand list, pile stacks and play surface to the
 * table-play functions. Each menu item is found by its command name and connected to a function;
 * hand-row commands read the selected row only when they fire. The hand's double-click and card
 * drops go through playHandRow, which obeys the hand menu's enabled state just as the menu does.
 * One card preview serves hovers over both the hand list and the play surface. The object is a
 * child of the main window, which must already hold its hand list and table view.
 */
#include "duel_commands_view.h"

#include "app/app_context.h"
#include "app/hand_list_view.h"
#include "app/main_window.h"
#include "app/menu_commands_view.h"
#include "app/program_steps.h"
#include "app/tool_windows_view.h"
#include "base/command_names.h"
#include "cards/card_picture.h"
#include "decks/deck_maker_window.h"
#include "table/card_preview.h"
#include "table/card_preview_view.h"
#include "table/duel_actions.h"
#include "table/field_actions.h"
#include "table/hand_actions.h"
#include "table/move_actions.h"
#include "table/pile_stacks_view.h"
#include "table/table_view.h"

#include <QAction>

#include <algorithm>

namespace tavlora {

DuelCommandsView::DuelCommandsView(AppContext &ctx, MainWindow &owner, MenuCommandsView &menus,
                                   ToolWindowsView &tools)
    : QObject(&owner)
    , m_ctx(ctx)
    , m_owner(owner)
    , m_menus(menus)
    , m_tools(tools)
    , m_hand(owner.handList())
    , m_table(owner.tableView())
{
    // Capturing play by reference binds the context's TablePlay, not this local name, so the
    // lambdas stay valid after the constructor returns.
    TablePlay &play = m_ctx.tablePlay;
    // The connection uses this object as its context, so Qt drops it when this object is
    // destroyed.
    auto on = [this](const QString &item, auto command) {
        connect(m_menus.action(item), &QAction::triggered, this, command);
    };

    // The menu bar's duel commands.
    on(cmd::DrawCard, [&play] { drawCommand(play, false); });
    on(cmd::DrawAndShow, [&play] { drawCommand(play, true); });
    on(cmd::Shuffle, [&play] { shuffleCommand(play); });
    on(cmd::SearchDeck, [&play] { lookAtZone(play, ZoneToView::Deck); });
    on(cmd::ViewXCards, [&play] { viewTopCards(play); });
    on(cmd::SearchFusionDeck, [&play] { lookAtZone(play, ZoneToView::Fusion); });
    on(cmd::SearchTrash, [&play] { lookAtZone(play, ZoneToView::Graveyard); });
    on(cmd::SearchOppGraveyard, [&play] { searchOppGraveyard(play); });
    on(cmd::DiscardRandom, [&play] { discardAtRandom(play); });
    on(cmd::ShowHand2, [&play] { showHand(play); });

    // The hand's menu acts on the selected row.
    onHandRow(cmd::PutInTrash2, putHandCardInGraveyard);
    onHandRow(cmd::PutOnTopOfDeck, putHandCardOnTopOfDeck);
    onHandRow(cmd::RemoveFromGameFromHand, removeHandCardFromGame);
    const std::pair<cmd::Name, PlayMode> plays[] = {
        {cmd::PutIntoPlay, PlayMode::FaceUp},
        {cmd::PutIntoPlayFaceDown, PlayMode::FaceDown},
        {cmd::PutIntoPlayFaceDownHoriz, PlayMode::FaceDownSideways},
    };
    // Not structured bindings: clang before 16 cannot capture one.
    for (const auto &entry : plays)
        on(entry.first, [this, mode = entry.second] { playHandRow(m_hand->selectedRow(), mode); });
    // ShowHand and ShowHand2 run the same function, one from the hand's menu and one from the menu
    // bar.
    on(cmd::ShowHand, [&play] { showHand(play); });

    // The table card's menu acts on the active card.
    const std::pair<cmd::Name, void (*)(TablePlay &)> cardCommands[] = {
        {cmd::PutInTrash, putTableCardInGraveyard},
        {cmd::ReturnToHand2, returnTableCardToHand},
        {cmd::RemoveFromGameFromPlay, removeTableCardFromGame},
        {cmd::AddCounter, AddCounter},
        {cmd::RemoveCounter, RemoveCounter},
        {cmd::FlipCardOver, FlipCardOver},
        {cmd::TurnCardHorizontal, TurnCardHorizontal},
        {cmd::ChangeOwnership, ChangeOwnership},
        {cmd::AttackLP, AttackLP},
    };
    for (const auto &entry : cardCommands)
        on(entry.first, [&play, command = entry.second] { command(play); });
    // Columns 1 to 5 each get their own attack item, and the lambda passes that column along.
    for (int column = 1; column <= 5; ++column)
        on(cmd::attackSlotItem(column), [&play, column] { attackSlot(play, column); });
    on(cmd::ChangePlayField, [this] { emit m_owner.settingsWindowRequested(); });

    // Life points, phases, the end of the turn, the die and the coin.
    for (const LifePointItem &item : lifePointItems())
        on(item.name, [&play, amount = item.amount] { stepLifePoints(play, amount); });
    for (const cmd::Name item : {cmd::HPCustom, cmd::LPCustom})
        on(item, [&play] { customLifePoints(play); });
    // Phase 0 gets no item: phase p uses Phases[p - 1], so the first item jumps to phase 1 and the
    // last to PhaseCount - 1.
    for (qint16 phase = 1; phase < PhaseCount; ++phase)
        on(QString::fromLatin1(Phases[size_t(phase - 1)].item),
           [&play, phase] { JumpPhase(play, phase); });
    on(cmd::NextPhase, [&play] { nextPhase(play); });
    for (const cmd::Name item : {cmd::EndTurn, cmd::EndYourTurn})
        on(item, [&play] { endTurn(play); });
    on(cmd::RollDice, [&play] { rollDie(play); });
    on(cmd::FlipCoin, [this] { m_ctx.coin.flipcoin(); });

    // The resets ask first; then the deck editor opens (locked after a soft reset).
    on(cmd::ResetGame, [this] {
        // The editor opens only when the reset goes ahead; declining the reset's question leaves
        // everything as it was.
        if (ResetGame(m_ctx))
            m_tools.deckMaker().showEditor();
    });
    // The editor comes up although the opponent stays connected, also in a duel begun from the
    // command line that never showed it.
    on(cmd::SoftReset, [this] {
        if (SoftReset(m_ctx))
            m_tools.deckMaker().showLocked();
    });

    connectMouse();
    connectPreviews();
}

void DuelCommandsView::connectMouse()
{
    // The hand list's mouse.
    connect(m_hand, &HandListView::cardClicked, this, [this](int row) {
        // List rows count from 0 and hand cards from 1, so row 0 shows HandCards()[1].
        ShowCardInfo(m_ctx.table.HandCards()[row + 1], m_ctx.selectedCard);
    });
    connect(m_hand, &HandListView::cardDoubleClicked, this,
            [this](int row) { playHandRow(row, PlayMode::FaceUp); });
    connect(m_hand, &HandListView::menuRequested, this,
            [this](QPoint at) { m_menus.popUp(cmd::CardInHand, at); });
    connect(m_hand, &HandListView::viewCardDropped, this, [this] { m_ctx.viewer.putIntoHand(); });

    // A pile's stack beside the table does what its menu item does, and only when the item could
    // be chosen: a greyed item, or one in a closed menu, is not triggered.
    connect(m_owner.pileStacks(), &PileStacksView::stackClicked, this,
            [this](Seat seat, Pile pile) {
                // A pile with no command gives an empty name, and the click is ignored.
                if (const QString item = m_ctx.piles.commandFor(seat, pile); !item.isEmpty())
                    m_menus.action(item)->trigger();
            });

    // The play surface's menus and drops.
    connect(m_table, &TableView::cardMenuRequested, this,
            [this](int, QPoint at) { m_menus.popUp(cmd::CardInPlay, at); });
    connect(m_table, &TableView::surfaceMenuRequested, this,
            [this](QPoint at) { m_menus.popUp(cmd::PlayField, at); });
    // The drop plays only the card whose name matches the selected row. If the selection changed
    // or the names differ, nothing happens.
    connect(m_table, &TableView::handCardDropped, this, [this](const QString &name, bool faceDown) {
        const int row = m_hand->selectedRow();
        if (row >= 0 && m_hand->item(row)->text() == name)
            playHandRow(row, faceDown ? PlayMode::FaceDown : PlayMode::FaceUp);
    });
    connect(m_table, &TableView::viewCardDropped, this,
            [this](bool faceDown) { m_ctx.viewer.putIntoPlay(faceDown); });
}

void DuelCommandsView::connectPreviews()
{
    auto *preview = new CardPreviewView(m_ctx.tablePlay.programDir, &m_owner);
    // The scale is read on each preview, so it follows resizing. With scaleX 1.2 and scaleY 0.9,
    // the preview uses 0.9.
    preview->setScale([table = m_table] { return std::min(table->scaleX(), table->scaleY()); });
    new CardPreviewHover(m_hand->viewport(), *preview,
                         [this](QPoint pos) -> std::optional<CardRecord> {
                             // The row is -1 below the last item; both that and a row with no card
                             // give no preview.
                             const int row = m_hand->indexAt(pos).row();
                             const Zone &hand = m_ctx.table.HandCards();
                             if (row < 0 || !hand.contains(row + 1))
                                 return std::nullopt;
                             return hand[row + 1];
                         });
    new CardPreviewHover(m_table, *preview, [this](QPoint pos) -> std::optional<CardRecord> {
        const TableState &table = m_ctx.table;
        // The pointer is converted to the table's coordinates for the current turn; a number below
        // 1 means no card is there.
        const int n = table.cardAt(m_table->toTwips(pos), m_table->turn());
        if (n < 1 || !table.TableCards().contains(n))
            return std::nullopt;
        return previewOfTableCard(table.TableCards()[n], m_ctx.tablePlay.watching());
    });
}

void DuelCommandsView::onHandRow(const QString &item, void (*command)(TablePlay &, int))
{
    connect(m_menus.action(item), &QAction::triggered, this, [this, command] {
        const int row = m_hand->selectedRow();
        if (row >= 0)
            command(m_ctx.tablePlay, row);
    });
}

// The hand menu's effective state gates double-clicks and drops; during watching, the connection
// disables CardInHand, so neither plays a card.
void DuelCommandsView::playHandRow(int row, PlayMode mode)
{
    // The double-click and the drop go where the hand's menu may go.
    if (row >= 0 && m_menus.effectivelyEnabled(cmd::CardInHand))
        playFromHand(m_ctx.tablePlay, row, mode);
}

} // namespace tavlora
