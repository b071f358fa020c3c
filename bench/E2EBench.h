#pragma once
// What the end-to-end benchmarks share: the counter both ends of a path
// stamp, a reader that follows a helper's record as it grows, the
// distribution of a run's samples and the summary lines.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/RecordLines.h"

inline long long Counter() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

inline double CounterPerMs() {
    static const double perMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    return perMs;
}
inline double CounterMs(long long ticks) { return static_cast<double>(ticks) / CounterPerMs(); }
inline long long MsCounter(double ms) { return static_cast<long long>(ms * CounterPerMs()); }

// The "qpc=" stamp of a record line (64 bits: RecordLine::Number is a long).
inline long long StampOf(const RecordLine& line) {
    std::string v = line.Value("qpc");
    return v.empty() ? -1 : std::strtoll(v.c_str(), nullptr, 10);
}

// The lines a helper appended since the last call, read from where the last
// call stopped: the benchmark looks after every sample and must not reread
// the whole record each time.
class RecordTail {
public:
    explicit RecordTail(const std::wstring& path) : path_(path) {}
    ~RecordTail() { Close(); }
    RecordTail(const RecordTail&) = delete;
    RecordTail& operator=(const RecordTail&) = delete;

    std::vector<RecordLine> Next() {
        std::vector<RecordLine> lines;
        if (file_ == INVALID_HANDLE_VALUE) {
            file_ = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
            if (file_ == INVALID_HANDLE_VALUE) return lines;
        }
        char buffer[8192];
        DWORD got = 0;
        while (ReadFile(file_, buffer, sizeof buffer, &got, nullptr) && got) {
            for (DWORD i = 0; i < got; ++i) {
                if (buffer[i] != '\n') {
                    partial_ += buffer[i];
                    continue;
                }
                RecordLine line;
                if (ParseRecordLine(partial_, line)) lines.push_back(line);
                partial_.clear();
            }
        }
        return lines;
    }
    void Close() {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }

private:
    std::wstring path_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::string partial_;
};

// The value below which `share` (0..1) of the samples lie: the nearest rank.
inline double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t rank = static_cast<size_t>(share * static_cast<double>(values.size()) + 0.999999);
    if (rank < 1) rank = 1;
    if (rank > values.size()) rank = values.size();
    return values[rank - 1];
}

inline double MedianOf(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

struct Distribution {
    double p50 = 0, p99 = 0, max = 0, mean = 0;
    size_t count = 0;
};

inline Distribution Describe(const std::vector<double>& samples) {
    Distribution d;
    d.count = samples.size();
    if (samples.empty()) return d;
    d.p50 = Percentile(samples, 0.5);
    d.p99 = Percentile(samples, 0.99);
    d.max = *std::max_element(samples.begin(), samples.end());
    double sum = 0;
    for (double s : samples) sum += s;
    d.mean = sum / static_cast<double>(samples.size());
    return d;
}

// One line of the summary table the lead collects.
inline void Figure(const char* name, const char* value, const char* goal, bool met) {
    printf("@@ %s | %s | %s | %s\n", name, value, goal, met ? "yes" : "no");
}

// A figure published without a goal.
inline void Figure(const std::string& name, const std::string& value) {
    printf("@@ %s | %s | - | -\n", name.c_str(), value.c_str());
}

inline void Figure(const std::string& name, const std::string& value, const char* goal, bool met) {
    Figure(name.c_str(), value.c_str(), goal, met);
}

inline std::string Ms(double ms) {
    char text[32];
    snprintf(text, sizeof text, "%.1f ms", ms);
    return text;
}
