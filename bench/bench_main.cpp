// Runs the benchmarks, then checks the ratios that matter: each figure against a baseline
// measured in the same run, so the machine's speed cancels out. Each benchmark is repeated (five
// times unless told otherwise) and the ratios take the fastest repetition of each side: on a busy
// machine other work only ever adds time, so the fastest repetition is the nearest to the code's
// own cost, and one slow spell cannot tip a ratio either way.
#include "bench_ratios.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // real time per iteration of the fastest repetition, in ns
    std::map<std::string, double> timePerItem;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            const auto [it, added] =
                timePerItem.try_emplace(run.benchmark_name(), run.GetAdjustedRealTime());
            if (!added)
                it->second = std::min(it->second, run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// The command line with "--benchmark_repetitions=5" added unless it sets the repetitions.
std::vector<char *> withRepetitions(int argc, char **argv)
{
    static char repetitions[] = "--benchmark_repetitions=5";
    std::vector<char *> args(argv, argv + argc);
    const bool given = std::any_of(args.begin(), args.end(), [](const char *arg) {
        return std::string_view(arg).starts_with("--benchmark_repetitions");
    });
    if (!given)
        args.insert(args.begin() + 1, repetitions);
    args.push_back(nullptr);
    return args;
}

} // namespace

namespace tavlora::bench {

std::vector<Ratio> &ratios()
{
    static std::vector<Ratio> list;
    return list;
}

} // namespace tavlora::bench

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<char *> args = withRepetitions(argc, argv);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    int failed = 0;
    for (const auto &r : tavlora::bench::ratios()) {
        const auto num = reporter.timePerItem.find(r.measured);
        const auto den = reporter.timePerItem.find(r.baseline);
        if (num == reporter.timePerItem.end() || den == reporter.timePerItem.end() ||
            den->second <= 0)
            continue; // filtered out of this run
        const double ratio = num->second / den->second;
        const bool ok = ratio <= r.limit;
        failed += ok ? 0 : 1;
        std::printf("ratio %-40s / %-32s = %6.3f (limit %.2f) %s\n", r.measured.c_str(),
                    r.baseline.c_str(), ratio, r.limit, ok ? "ok" : "OVER");
    }
    benchmark::Shutdown();
    return failed == 0 ? 0 : 1;
}
