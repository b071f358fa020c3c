#pragma once
#include <cstdio>

// One line per reported figure, in the form ./orvane bench collects into its
// closing table:  @@ figure | value unit | goal | met
inline void Figure(const char* name, double value, const char* unit) {
    std::printf("@@ %s | %.2f %s | - | -\n", name, value, unit);
}

// A figure whose goal is an upper bound.
inline void FigureAtMost(const char* name, double value, const char* unit, double limit) {
    std::printf("@@ %s | %.2f %s | <= %.2f %s | %s\n", name, value, unit, limit, unit, value <= limit ? "yes" : "no");
}

inline void FigureBelow(const char* name, double value, const char* unit, double limit) {
    std::printf("@@ %s | %.2f %s | < %.2f %s | %s\n", name, value, unit, limit, unit, value < limit ? "yes" : "no");
}
