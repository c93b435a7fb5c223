// The card-name index (.cnl) on any bytes, as the card search reads it beside a real set file:
// the names it lists are searched by name and, through the set file, by their stats, which walks
// the set file's sections against the index's names.

#include "fuzz_support.h"

#include "decks/card_search.h"
#include "decks/search_results_model.h"
#include "tests/support/test_support.h"
#include "textio/text_codec.h"

#include <QFile>

using namespace tavlora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    static test::TableFixture fixture;
    const QByteArrayView bytes = fuzz::bytesOf(data, size);

    (void)CardDatabase::splitIndexText(decodeFileText(bytes.toByteArray()));

    QFile index(fixture.ctx.cards.indexFilePath(QStringLiteral("lob")));
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    index.write(bytes.data(), bytes.size());
    index.close();

    // A new search each run: one that held the names would not read the index again.
    CardSearch search(fixture.ctx.cards);
    SearchResultsModel results;
    SearchFilters byName;
    byName.nameContains = QStringLiteral("e");
    SearchFilters byStats;
    byStats.typeIcon = QStringLiteral("Monster");
    byStats.level = QStringLiteral("12");
    for (SearchFilters *filters : {&byName, &byStats}) {
        results.beginFill();
        const SearchEnd end =
            search.run(QStringLiteral("Lob"), {QStringLiteral("Lob")}, *filters, results);
        results.finishFill(end == SearchEnd::Done);
        for (int row = 0; row < results.resultCount(); ++row)
            (void)results.nameAt(row);
    }
    return 0;
}
