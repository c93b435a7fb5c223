#include "deck_loader.h"

#include "app/app_context.h"
#include "cards/file_util.h"
#include "decks/deck_list.h"
#include "decks/legality.h"
#include "table/deck_actions.h"

namespace tavlora {

DeckLoadResult LoadDeckIntoQ(AppContext &ctx, DeckList &list,
                             const std::function<void()> &hideEditor)
{
    TableState &table = ctx.table;
    DeckLoadResult result;
    const int mainPart = list.FindSideDeck();
    int t = 1;
    for (int i = 0; i < mainPart && t <= MaxLoadedCards; ++i) {
        const auto parts = readEntryByBlanks(list.entry(i));
        if (!parts)
            continue;
        const QString set = parts->set.toLower();
        const QString &name = parts->name;
        if (!IsPlainText(name))
            continue;
        const QString fusionValue = ctx.cards.cardValue(set, name, QStringLiteral("fusion"));
        if (fusionValue.isEmpty())
            continue; // the card or its set file is missing
        const bool isFusion = isTrueText(fusionValue);
        const CardRecord card = ctx.cards.LoadCardInfo(set, name, false);
        const int copies = *deckEntryCount(parts->count);
        for (int copy = 0; copy < copies && t <= MaxLoadedCards; ++copy, ++t) {
            int &filled = isFusion ? result.fusion : result.main;
            QVector<CardRecord> &zone = isFusion ? table.FusionCards : table.DeckCards;
            ++filled;
            if (zone.size() <= filled)
                zone.resize(filled + 1);
            zone[filled] = card;
            zone[filled].tableNo = qint16(t);
        }
        result.fusionMenu = result.fusionMenu || (isFusion && copies > 0);
    }

    table.DeckLoaded = true;
    ctx.settings.WriteSetting(QStringLiteral("lastdeck"), list.CurrentDeckPath);
    ctx.ShowMessage(QStringLiteral("%1 Cards Loaded into the Main Deck.\r\n"
                                   "%2 Cards Loaded into the Fusion Deck.\r\n"
                                   "%3 Total Cards Loaded.")
                        .arg(result.main)
                        .arg(result.fusion)
                        .arg(result.main + result.fusion));
    ctx.log.AddToLog(ctx.UserName + QStringLiteral(" loaded their deck (%1 in Deck, %2 in fusion)")
                                        .arg(result.main)
                                        .arg(result.fusion),
                     QStringLiteral("Game"), true);
    // Entries left from an earlier deck go.
    table.DeckCards.resize(result.main + 1);
    table.FusionCards.resize(result.fusion + 1);
    // Listening and connecting number the deck for the player's half; a deck loaded while
    // connected (after a soft reset) gets those numbers at once.
    if (table.ConnectionMode == u"host" || table.ConnectionMode == u"client")
        renumberDeck(table, table.ConnectionMode == u"client");

    emit list.deckInPlay(result.main, result.fusion);
    if (hideEditor)
        hideEditor();
    if (ctx.UserName.isEmpty()) {
        ctx.ShowMessage(QStringLiteral("You dont have a username! Let me help you with that."));
        result.openSettings = true;
    }
    return result;
}

void renumberDeck(TableState &table, bool client)
{
    const int offset = client ? 60 : 0;
    const int mainUpper = int(table.DeckCards.size()) - 1;
    for (int i = 0; i <= mainUpper; ++i)
        table.DeckCards[i].tableNo = qint16(i + offset);
    for (int j = 1; j < table.FusionCards.size(); ++j)
        table.FusionCards[j].tableNo = qint16(mainUpper + j + offset);
}

UseDeckOutcome UseThisDeck(AppContext &ctx, DeckList &list, bool editorLocked,
                           const DeckEditorSteps &steps)
{
    UseDeckOutcome outcome;
    if (!CheckDeckLegality(ctx, list))
        return outcome;
    outcome.legal = true;
    if (editorLocked || ctx.askYesNo(QStringLiteral("Are you sure you want to use this deck?"))) {
        outcome.unlock = editorLocked;
        if (editorLocked && steps.leaveLock)
            steps.leaveLock();
        outcome.load = LoadDeckIntoQ(ctx, list, steps.hideEditor);
        ShuffleDeck(ctx);
        ctx.table.DrawCount = 0;
        outcome.loaded = true;
    }
    emit list.gameplayMenusRequested();
    return outcome;
}

} // namespace tavlora
