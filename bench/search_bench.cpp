// The deck editor's search over a large card database (300 set files, 12,000 cards), measured
// against a plain read of the same set files in the same run.

#include "bench_ratios.h"
#include "large_db.h"

#include "cards/card_database.h"
#include "decks/card_search.h"
#include "decks/search_results_model.h"
#include "textio/file_util.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace tavlora;

namespace {

QStringList setFilePaths(const QString &folder)
{
    QStringList paths;
    const QDir dir(folder + QStringLiteral("/sets"));
    for (const QString &file : dir.entryList({QStringLiteral("*.ptcg")}, QDir::Files, QDir::Name))
        paths.append(dir.filePath(file));
    return paths;
}

qint64 readAllSetFiles(const QStringList &paths)
{
    qint64 bytes = 0;
    for (const QString &path : paths) {
        if (const auto content = readFileBytes(path)) {
            benchmark::DoNotOptimize(content->constData());
            bytes += content->size();
        }
    }
    return bytes;
}

QStringList setItems(const CardDatabase &db)
{
    QStringList items;
    for (const QString &code : db.setCodes())
        items.append(setItemText(code));
    return items;
}

struct LargeDatabase {
    QString folder;
    QStringList paths;
};

qsizetype searchOnce(CardSearch &search, const QStringList &items, const SearchFilters &filters,
                     SearchResultsModel &model)
{
    SearchFilters f = filters;
    model.beginFill();
    const SearchEnd end = search.run(SearchText::All, items, f, model);
    model.finishFill(end == SearchEnd::Done);
    return model.resultCount();
}

const LargeDatabase &largeDatabase()
{
    static const LargeDatabase db = [] {
        LargeDatabase d;
        d.folder = bench::largeDatabaseFolder();
        d.paths = setFilePaths(d.folder);
        // The card-name indexes are built by the first search of each set; build them now so no
        // benchmark pays for it.
        CardDatabase cards(d.folder);
        CardSearch search(cards);
        SearchResultsModel model;
        searchOnce(search, setItems(cards), {}, model);
        return d;
    }();
    return db;
}

SearchFilters nameFilter()
{
    SearchFilters f;
    f.nameContains = QStringLiteral("drake");
    return f;
}

SearchFilters statFilter()
{
    SearchFilters f;
    f.typeIcon = QStringLiteral("Monster");
    f.atk = QStringLiteral("1500");
    f.atkOp = QStringLiteral(">=");
    return f;
}

void BM_ReadAllSetFiles(benchmark::State &state)
{
    const LargeDatabase &db = largeDatabase();
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = readAllSetFiles(db.paths);
    state.counters["files"] = double(db.paths.size());
    state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(BM_ReadAllSetFiles)->Unit(benchmark::kMillisecond);

void warmSearch(benchmark::State &state, const SearchFilters &filters)
{
    const LargeDatabase &db = largeDatabase();
    CardDatabase cards(db.folder);
    CardSearch search(cards);
    SearchResultsModel model;
    const QStringList items = setItems(cards);
    searchOnce(search, items, filters, model); // parse and cache once, outside the measurement
    qsizetype rows = 0;
    for (auto _ : state)
        rows = searchOnce(search, items, filters, model);
    state.counters["rows"] = double(rows);
}

void BM_SearchAllNameFilter(benchmark::State &state)
{
    warmSearch(state, nameFilter());
}
BENCHMARK(BM_SearchAllNameFilter)->Unit(benchmark::kMillisecond);

void BM_SearchAllStatFilter(benchmark::State &state)
{
    warmSearch(state, statFilter());
}
BENCHMARK(BM_SearchAllStatFilter)->Unit(benchmark::kMillisecond);

// A stat search on a fresh database: no set file parsed yet. Setting up and tearing down the
// database and the search are not measured.
void coldSearch(benchmark::State &state, bool afterOpeningSearch)
{
    const LargeDatabase &db = largeDatabase();
    const QStringList items = setItems(CardDatabase(db.folder));
    SearchResultsModel model;
    qsizetype rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto cards = std::make_unique<CardDatabase>(db.folder);
        auto search = std::make_unique<CardSearch>(*cards);
        if (afterOpeningSearch)
            searchOnce(*search, items, {}, model);
        state.ResumeTiming();
        rows = searchOnce(*search, items, statFilter(), model);
        state.PauseTiming();
        search.reset();
        cards.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

// The first stat search the deck editor can run: after the editor's opening search ("All", no
// filter), which reads every card-name index but parses no set file.
void BM_SearchAllStatFilterCold(benchmark::State &state)
{
    coldSearch(state, true);
}
BENCHMARK(BM_SearchAllStatFilterCold)->Unit(benchmark::kMillisecond);

// The same with the card-name indexes not read either: a case the editor never meets, since it
// opens with a search, measured to show what reading the 300 indexes adds.
void BM_SearchAllStatFilterNothingRead(benchmark::State &state)
{
    coldSearch(state, false);
}
BENCHMARK(BM_SearchAllStatFilterNothingRead)->Unit(benchmark::kMillisecond);

// Targets: a warm search reads no file at all, a cold one parses every set file once.
const bench::RatioCheck nameFilterRatio{"BM_SearchAllNameFilter", "BM_ReadAllSetFiles", 0.5};
const bench::RatioCheck statFilterRatio{"BM_SearchAllStatFilter", "BM_ReadAllSetFiles", 0.5};
const bench::RatioCheck coldRatio{"BM_SearchAllStatFilterCold", "BM_ReadAllSetFiles", 10.0};

} // namespace
