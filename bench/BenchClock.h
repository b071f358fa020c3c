/*
 * Subtracting two counter readings in microseconds gives a sample; sorting the samples yields
 * their middle.
 */
#pragma once
#include <windows.h>

#include <algorithm>
#include <vector>

// The benchmarks' clock and the median they report.
inline double NowUs() {
    static const LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1e6 / static_cast<double>(freq.QuadPart);
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // An even count takes the upper middle, not an average: 1, 2, 3, 4 gives 3.
    return values[values.size() / 2];
}
