#pragma once
// The poll periods the end-to-end benchmarks measure in one run: the default
// 15 ms, a middle one and the shortest. `--poll MS` on the command line
// measures that one period alone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

constexpr int kDefaultPeriodMs = 15;

// The periods to measure, or nothing when the command line asks for one out
// of range (1 to 15 ms, as the engine takes).
inline std::vector<int> BenchPeriods(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--poll") != 0) continue;
        char* end = nullptr;
        const long ms = std::strtol(argv[i + 1], &end, 10);
        if (end == argv[i + 1] || *end || ms < 1 || ms > 15) {
            std::printf("--poll takes 1 to 15 (ms), not \"%s\"\n", argv[i + 1]);
            return {};
        }
        return {static_cast<int>(ms)};
    }
    return {kDefaultPeriodMs, 4, 1};
}

// "<what>, poll <ms> ms": the figure's name carries the period it was measured at.
inline std::string AtPeriod(const char* what, int periodMs) {
    return std::string(what) + ", poll " + std::to_string(periodMs) + " ms";
}
