#pragma once

#include <string>
#include <vector>

namespace tavlora::bench {

// A figure that must stay within `limit` times its baseline, both measured in the same run.
struct Ratio {
    std::string measured;
    std::string baseline;
    double limit;
};

std::vector<Ratio> &ratios();

// Registers a ratio at start-up: `static RatioCheck check{"BM_A", "BM_B", 0.5};`
struct RatioCheck {
    RatioCheck(std::string measured, std::string baseline, double limit)
    {
        ratios().push_back({std::move(measured), std::move(baseline), limit});
    }
};

// A counter that must stay at or below `limit` in every run of a benchmark (one growth of memory,
// say): `static CounterCheck check{"BM_A", "memory_growth_mb", 64};`
struct CounterLimit {
    std::string benchmark;
    std::string counter;
    double limit;
};

std::vector<CounterLimit> &counterLimits();

struct CounterCheck {
    CounterCheck(std::string benchmark, std::string counter, double limit)
    {
        counterLimits().push_back({std::move(benchmark), std::move(counter), limit});
    }
};

} // namespace tavlora::bench
