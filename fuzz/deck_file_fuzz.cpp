// A deck file of any bytes, as the deck editor loads it and the duel takes it into play: the
// entries are read both ways (by blanks and by position), counted, and the main part is looked
// up card by card. A deck that loaded saves and loads again to the same entries (as far as
// Windows-1252 holds them).

#include "fuzz_support.h"

#include "decks/deck_loader.h"
#include "tests/support/test_support.h"
#include "textio/text_codec.h"

#include <cstdlib>

using namespace tavlora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    static test::TableFixture fixture;
    AppContext &ctx = fixture.ctx;
    const QString path = fixture.program.path(QStringLiteral("decks/fuzz.dek"));
    fixture.program.writeFile(QStringLiteral("decks/fuzz.dek"),
                              fuzz::bytesOf(data, size).toByteArray());
    ctx.table.createEmptyZones();
    fixture.clearRecords();

    DeckList &list = ctx.deckList;
    list.clearAll();
    if (list.LoadDeck(ctx.deckServices, path) != DeckList::LoadResult::Loaded)
        return 0;
    for (const QString &entry : list.entries()) {
        (void)readEntryByBlanks(entry);
        (void)readEntryByPosition(entry);
    }
    // Deck files are Windows-1252: a character beyond it (no card name holds one) is saved as
    // "?", and only that may differ after the round trip.
    QStringList loaded = list.entries();
    for (QString &entry : loaded)
        entry = fromWin1252(toWin1252(entry));
    if (list.saveDeck(ctx.deckServices, path)) {
        list.clearAll();
        if (list.LoadDeck(ctx.deckServices, path) != DeckList::LoadResult::Loaded ||
            list.entries() != loaded)
            std::abort();
    }
    (void)LoadDeckIntoQ(ctx.deckPlay, list);
    return 0;
}
