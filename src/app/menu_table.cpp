/*
 * Lists every menu and item of the main window as rows in build order, for MenuCommandsView to
 * create from top to bottom. The running `in` names the menu that new rows go into: bar, popUp and
 * sub each set it to the menu they add, and items land in whatever it names. After a sub-menu's
 * items, the code sets `in` back to the outer menu so later items go there and not into the
 * sub-menu.
 */
#include "menu_table.h"

#include "base/command_names.h"

#include <iterator>

namespace tavlora {

namespace {
// Step amounts for the life-point items, largest first.
constexpr int LpSteps[] = {1000, 500, 200, 100, 50, 25, 10};
} // namespace

QList<MenuRow> menuRows()
{
    using namespace cmd;
    QList<MenuRow> rows;
    // Holds the name of the current parent menu; it is empty until the first bar.
    QString in;
    const auto bar = [&](Name name, const char *caption) {
        rows.append({MenuRow::BarMenu, {}, name, QString::fromLatin1(caption), {}});
        in = name;
    };
    const auto popUp = [&](Name name) {
        // A pop-up menu's caption is its name, and it has no parent, so it never appears on the
        // bar.
        rows.append({MenuRow::PopUpMenu, {}, name, name, {}});
        in = name;
    };
    const auto sub = [&](Name name, const char *caption) {
        rows.append({MenuRow::SubMenu, in, name, QString::fromLatin1(caption), {}});
        in = name;
    };
    // The default shortcut "" turns into an empty key sequence, so addItem binds no shortcut.
    const auto item = [&](const QString &name, const QString &caption, const char *shortcut = "") {
        rows.append({MenuRow::Item, in, name, caption, QString::fromLatin1(shortcut)});
    };
    // The life-point menus: Custom, the steps down, the steps up, the calculator.
    const auto lifePointSteps = [&](QString (*stepName)(bool, int)) {
        for (int amount : LpSteps)
            item(stepName(false, amount), QStringLiteral("Subtract %1").arg(amount));
        for (auto it = std::rbegin(LpSteps); it != std::rend(LpSteps); ++it)
            item(stepName(true, *it), QStringLiteral("Add %1").arg(*it));
    };

    bar(FileMenu, "File");
    item(SoftReset, QStringLiteral("\"Soft\" Reset"));
    item(ResetGame, QStringLiteral("Reset Game"));
    item(Settings2, QStringLiteral("Settings"));
    item(VerifyUsername, QStringLiteral("Verify Username"));
    item(Deck, QStringLiteral("Deck"), "Ctrl+Z");
    item(Quit, QStringLiteral("Quit"), "Ctrl+Q");

    bar(GameMenu, "Game");
    item(Connect2, QStringLiteral("Connect"), "Ctrl+N");
    item(Listenwindow2, QStringLiteral("Listen"), "Ctrl+L");
    item(Lookforopp, QStringLiteral("Look For Opp."));
    item(SendWatcherAway, QStringLiteral("Send the watcher away"));
    item(GiveUpWaiting, QStringLiteral("Give up waiting"));

    bar(ChatMenu, "Chat");
    // Nine macro items on F1 to F9, added with empty captions.
    for (int i = 1; i <= 9; ++i)
        item(macroItem(i), QString(), QStringLiteral("F%1").arg(i).toLatin1().constData());
    item(Macro10, QStringLiteral("Edit Macros"), "F11");

    bar(GamePlay, "GamePlay");
    sub(HandGamePlay, "Hand Gameplay");
    item(DiscardRandom, QStringLiteral("Discard Card at Random from Hand"));
    item(ShowHand2, QStringLiteral("Show Hand"));
    in = GamePlay;
    sub(DeckGamePlay, "Decks Gameplay");
    item(Shuffle, QStringLiteral("Shuffle Deck"), "Ctrl+S");
    item(SearchDeck, QStringLiteral("Search Deck"));
    item(ViewXCards, QStringLiteral("View Top of the Deck"));
    in = GamePlay;
    item(NextPhase, QStringLiteral("Next Phase"), "Ctrl+P");
    item(DrawCard, QStringLiteral("Draw Card"), "Ctrl+D");
    item(DrawAndShow, QStringLiteral("Draw and Show Card"), "Ctrl+W");
    item(EndTurn, QStringLiteral("End Turn"), "Ctrl+E");
    item(FlipCoin, QStringLiteral("Flip Coin"), "Ctrl+F");
    item(RollDice, QStringLiteral("Roll 6d Dice"), "Ctrl+R");
    item(SearchFusionDeck, QStringLiteral("Search Fusion Deck"), "Ctrl+U");
    item(SearchTrash, QStringLiteral("Search Your Graveyard"), "Ctrl+G");
    item(SearchOppGraveyard, QStringLiteral("Search Opp. Graveyard"));
    item(SubmitLoss, QStringLiteral("Submit Ladder Loss"));

    bar(ViewMenu, "View");
    item(MineAtBottom, QStringLiteral("Show my cards at the bottom"));
    item(WatchClientAtBottom, QStringLiteral("Show the other duellist at the bottom"));
    item(WidePanel, QStringLiteral("Wide Side Panel"));

    bar(MoreMenu, "More");
    item(Help, QStringLiteral("Help"));
    item(CheckForUpdates, QStringLiteral("Check For Updates"));
    item(About2, QStringLiteral("About"), "Ctrl+A");

    popUp(CardInPlay);
    item(PutInTrash, QStringLiteral("Put in Graveyard"));
    item(ReturnToHand2, QStringLiteral("Return to Hand"));
    item(AddCounter, QStringLiteral("Add Counter"));
    item(RemoveCounter, QStringLiteral("Remove Counter"));
    item(FlipCardOver, QStringLiteral("Flip Card Over"));
    item(TurnCardHorizontal, QStringLiteral("Turn Card Horiz/Vert"));
    item(RemoveFromGameFromPlay, QStringLiteral("Remove from Game"));
    item(ChangeOwnership, QStringLiteral("Change Ownership"));
    sub(AttackMenu, "Attack");
    item(AttackLP, QStringLiteral("AttackLP"));
    // Five attack-slot items, named by column 1 to 5, inside the Attack sub-menu.
    for (int column = 1; column <= 5; ++column)
        item(attackSlotItem(column), QStringLiteral("Slot%1").arg(column));

    popUp(CardInHand);
    item(PutInTrash2, QStringLiteral("Put in Graveyard"));
    item(PutIntoPlay, QStringLiteral("Put into Play"));
    item(PutIntoPlayFaceDown, QStringLiteral("Put into Play (Face Down)"));
    item(PutIntoPlayFaceDownHoriz, QStringLiteral("Put into Play (Face Down/Horiz)"));
    item(PutOnTopOfDeck, QStringLiteral("Put on top of Deck"));
    item(RemoveFromGameFromHand, QStringLiteral("Remove from Game"));
    item(ShowHand, QStringLiteral("Show Hand "));

    // This is the menu that a press on the first life-point box pops up in the main window.
    popUp(HP);
    item(HPCustom, QStringLiteral("Custom..."));
    lifePointSteps(hpItem);
    item(ShowCalc2, QStringLiteral("Calculator"));

    popUp(PlayField);
    // The phase labels in the main window trigger these same items by name.
    sub(PhaseS, "Phases");
    item(PhaseDraw, QStringLiteral("Draw"));
    item(PhaseStandby, QStringLiteral("Standby"));
    item(PhaseMain1, QStringLiteral("Main 1"));
    item(PhaseAttack, QStringLiteral("Attack"));
    item(PhaseMain2, QStringLiteral("Main 2"));
    item(PhaseEnd, QStringLiteral("End"));
    in = PlayField;
    sub(LP, "LP");
    item(LPCustom, QStringLiteral("Custom..."));
    lifePointSteps(lpItem);
    item(ShowCalc, QStringLiteral("Calculator"));
    in = PlayField;
    // Also the command that phaseCommand falls back to for a phase with no item of its own.
    item(EndYourTurn, QStringLiteral("End Your Turn"));
    item(ChangePlayField, QStringLiteral("Change Playfiled"));
    return rows;
}

} // namespace tavlora
