#pragma once

#include <QLatin1StringView>
#include <QString>

// The objectName of every menu and command control. The core keys command states by these
// names and the main window gives them to its controls, so a name is spelled here only.
namespace tavlora::cmd {

using Name = QLatin1StringView;

// The menu bar's menus and their sub-menus.
inline constexpr Name FileMenu{"File"};
inline constexpr Name GameMenu{"game"};
inline constexpr Name ChatMenu{"ChatCommands"};
inline constexpr Name GamePlay{"gameplay"};
inline constexpr Name HandGamePlay{"HandGamePlay"};
inline constexpr Name DeckGamePlay{"DeckGamePlay"};
inline constexpr Name ViewMenu{"ViewMenu"};
inline constexpr Name MoreMenu{"More"};
// The pop-up menus: a table card's, a hand card's, the life points', the play surface's.
inline constexpr Name CardInPlay{"CardInPlay"};
inline constexpr Name AttackMenu{"AttackMenu"};
inline constexpr Name CardInHand{"cardinhand"};
inline constexpr Name HP{"HP"};
inline constexpr Name PlayField{"PlayField"};
inline constexpr Name PhaseS{"PhaseS"};
inline constexpr Name LP{"LP"};

// File
inline constexpr Name SoftReset{"SoftReset"};
inline constexpr Name ResetGame{"ResetGame"};
inline constexpr Name Settings2{"Settings2"};
inline constexpr Name VerifyUsername{"VerifyUsername"};
inline constexpr Name Deck{"Deck"};
inline constexpr Name Quit{"quit"};
// Game
inline constexpr Name Connect2{"connect2"};
inline constexpr Name Listenwindow2{"Listenwindow2"};
inline constexpr Name Lookforopp{"Lookforopp"};
inline constexpr Name SendWatcherAway{"SendWatcherAway"};
inline constexpr Name GiveUpWaiting{"GiveUpWaiting"};
// View
inline constexpr Name MineAtBottom{"MineAtBottom"};
inline constexpr Name WatchClientAtBottom{"WatchClientAtBottom"};
inline constexpr Name WidePanel{"WidePanel"};
// Chat: Macro1..Macro9 send a macro (see macroItem), Macro10 edits them.
inline constexpr Name Macro10{"Macro10"};
// GamePlay
inline constexpr Name DiscardRandom{"DiscardRandom"};
inline constexpr Name ShowHand2{"ShowHand2"};
inline constexpr Name Shuffle{"shuffle"};
inline constexpr Name SearchDeck{"searchdeck"};
inline constexpr Name ViewXCards{"ViewXCards"};
inline constexpr Name NextPhase{"NextPhase"};
inline constexpr Name DrawCard{"drawcard"};
inline constexpr Name DrawAndShow{"DrawAndShow"};
inline constexpr Name EndTurn{"End_Turn"};
inline constexpr Name FlipCoin{"flipcoin"};
inline constexpr Name RollDice{"RollDice"};
inline constexpr Name SearchFusionDeck{"SearchFusionDeck"};
inline constexpr Name SearchTrash{"SearchTrash"};
inline constexpr Name SearchOppGraveyard{"SearchOppGraveyard"};
inline constexpr Name SubmitLoss{"SubmitLoss"};
// More
inline constexpr Name Help{"Help"};
inline constexpr Name CheckForUpdates{"CheckForUpdates"};
inline constexpr Name About2{"about2"};
// CardInPlay; the attack items Slot1(0)..Slot1(4) are named by attackSlotItem.
inline constexpr Name PutInTrash{"putintrash"};
inline constexpr Name ReturnToHand2{"ReturnToHand2"};
inline constexpr Name AddCounter{"AddCounter"};
inline constexpr Name RemoveCounter{"RemoveCounter"};
inline constexpr Name FlipCardOver{"FlipCardOver"};
inline constexpr Name TurnCardHorizontal{"TurnCardHorizontal"};
inline constexpr Name RemoveFromGameFromPlay{"RemoveFromGameFromPlay"};
inline constexpr Name ChangeOwnership{"ChangeOwnership"};
inline constexpr Name AttackLP{"AttackLP"};
// cardinhand
inline constexpr Name PutInTrash2{"putintrash2"};
inline constexpr Name PutIntoPlay{"putintoplay"};
inline constexpr Name PutIntoPlayFaceDown{"putintoplayfacedown"};
inline constexpr Name PutIntoPlayFaceDownHoriz{"putintoplayfacedownhoriz"};
inline constexpr Name PutOnTopOfDeck{"putontopofdeck"};
inline constexpr Name RemoveFromGameFromHand{"RemoveFromGameFromHand"};
inline constexpr Name ShowHand{"ShowHand"};
// HP; its step items are named by hpItem.
inline constexpr Name HPCustom{"HPCustom"};
inline constexpr Name ShowCalc2{"ShowCalc2"};
// PlayField, its Phases and its LP menu; the LP step items are named by lpItem.
inline constexpr Name PhaseDraw{"PhaseDraw"};
inline constexpr Name PhaseStandby{"PhaseStandby"};
inline constexpr Name PhaseMain1{"PhaseMain1"};
inline constexpr Name PhaseAttack{"PhaseAttack"};
inline constexpr Name PhaseMain2{"PhaseMain2"};
inline constexpr Name PhaseEnd{"PhaseEnd"};
inline constexpr Name LPCustom{"LPCustom"};
inline constexpr Name ShowCalc{"ShowCalc"};
inline constexpr Name EndYourTurn{"EndYourTurn"};
inline constexpr Name ChangePlayField{"ChangePlayField"};

// Macro1..Macro9: the chat key F<i> sends macro i.
inline QString macroItem(int i)
{
    return QStringLiteral("Macro%1").arg(i);
}

// Whether name is one of Macro1..Macro9, whose captions are the user's text.
inline bool isMacroItem(const QString &name)
{
    for (int i = 1; i <= 9; ++i)
        if (name == macroItem(i))
            return true;
    return false;
}

// The attack item of column 1..5.
inline QString attackSlotItem(int column)
{
    return QStringLiteral("Slot1(%1)").arg(column - 1);
}

// The HP menu's step items; their names grew one by one and do not follow one pattern.
inline QString hpItem(bool add, int amount)
{
    if (amount == 25)
        return add ? QStringLiteral("Add25") : QStringLiteral("Subtract25");
    const bool lowerSub = amount == 200 || amount == 500;
    return (add        ? QStringLiteral("add")
            : lowerSub ? QStringLiteral("sub")
                       : QStringLiteral("Sub")) +
           QString::number(amount);
}

// The play surface's LP menu's step items.
inline QString lpItem(bool add, int amount)
{
    return (add ? QStringLiteral("LPAdd") : QStringLiteral("LPSub")) + QString::number(amount);
}

} // namespace tavlora::cmd
