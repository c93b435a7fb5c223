// Runs the benchmarks, then checks the ratios that matter: each figure against a baseline
// measured in the same run, so the machine's speed cancels out.
#include "bench_ratios.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> timePerItem; // real time per iteration, in ns

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                timePerItem[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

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
    benchmark::Initialize(&argc, argv);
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
