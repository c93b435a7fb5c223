// Runs the benchmarks, then checks the ratios that matter: each figure against a baseline
// measured in the same run, so the machine's speed cancels out. Unless told otherwise, each
// benchmark is repeated ten times with the repetitions of all benchmarks run in random order, so
// a figure and its baseline meet the same slow and fast spells of a busy machine; the ratios take
// the fastest repetition of each side, since other work only ever adds time. A counter with a
// limit (a growth of memory) is checked at its largest value over the runs.
#include "bench_ratios.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // real time per iteration of the fastest repetition, in the benchmark's unit
    std::map<std::string, double> timePerItem;
    std::map<std::string, std::string> unit;
    // the largest value of each counter over the runs, keyed by benchmark and counter name
    std::map<std::pair<std::string, std::string>, double> largestCounter;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            const auto [it, added] =
                timePerItem.try_emplace(run.benchmark_name(), run.GetAdjustedRealTime());
            if (!added)
                it->second = std::min(it->second, run.GetAdjustedRealTime());
            unit[run.benchmark_name()] = benchmark::GetTimeUnitString(run.time_unit);
            for (const auto &[name, counter] : run.counters) {
                const auto [largest, first] =
                    largestCounter.try_emplace({run.run_name.function_name, name}, counter.value);
                if (!first)
                    largest->second = std::max(largest->second, counter.value);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// The command line with ten interleaved repetitions added, unless it sets them itself.
std::vector<char *> withRepetitions(int argc, char **argv)
{
    static char repetitions[] = "--benchmark_repetitions=10";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> args(argv, argv + argc);
    const auto given = [&args](std::string_view option) {
        return std::any_of(args.begin(), args.end(), [option](const char *arg) {
            return std::string_view(arg).starts_with(option);
        });
    };
    for (char *option : {repetitions, interleaving}) {
        const std::string_view text(option);
        if (!given(text.substr(0, text.find('='))))
            args.insert(args.begin() + 1, option);
    }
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

std::vector<CounterLimit> &counterLimits()
{
    static std::vector<CounterLimit> list;
    return list;
}

} // namespace tavlora::bench

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the table benchmark paints a widget
    std::vector<char *> args = withRepetitions(argc, argv);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    for (const auto &[name, time] : reporter.timePerItem)
        std::printf("fastest %-40s %10.3f %s\n", name.c_str(), time, reporter.unit[name].c_str());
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
    for (const auto &c : tavlora::bench::counterLimits()) {
        const auto found = reporter.largestCounter.find({c.benchmark, c.counter});
        if (found == reporter.largestCounter.end())
            continue; // filtered out of this run
        const bool ok = found->second <= c.limit;
        failed += ok ? 0 : 1;
        std::printf("counter %-38s %-24s = %8.1f (limit %.1f) %s\n", c.benchmark.c_str(),
                    c.counter.c_str(), found->second, c.limit, ok ? "ok" : "OVER");
    }
    benchmark::Shutdown();
    return failed == 0 ? 0 : 1;
}
