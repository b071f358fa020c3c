// OrvanePad's XInputGetState against the system library's, side by side in
// one run: served from the engine's section, and forwarded (no engine, the
// engine switched off, an index beyond the four pads).
#include <windows.h>
#include <mmsystem.h>
#include <xinput.h>
#include <x86intrin.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "padmap/OrvRunMap.h"
#include "BenchClock.h"
#include "BenchFigure.h"

namespace {
// ./orvane bench runs this for both bitnesses into one table.
std::string Tagged(const char* figure) {
    return sizeof(void*) == 8 ? std::string(figure) + " (x64)" : std::string(figure);
}
}  // namespace

namespace {
using GetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

double RunNs(GetStateFn fn, DWORD index, int iterations) {
    XINPUT_STATE s;
    double start = NowUs();
    for (int i = 0; i < iterations; ++i) fn(index, &s);
    return (NowUs() - start) * 1000.0 / iterations;
}

struct Pair {
    double system, proxy;
};

// Alternates the two calls run by run so both see the same machine noise.
Pair SideBySide(GetStateFn system, GetStateFn proxy, DWORD index, int iterations) {
    std::vector<double> a, b;
    for (int r = 0; r < 7; ++r) {
        a.push_back(RunNs(system, index, iterations));
        b.push_back(RunNs(proxy, index, iterations));
    }
    return {Median(a), Median(b)};
}

// The line of its own and the figures: the ratio against its goal and, for
// scale, the two absolute costs.
void Print(const char* what, const Pair& p, double goal) {
    printf("  %-44s %9.1f ns  system %9.1f ns  ratio %.2f\n", what, p.proxy, p.system, p.proxy / p.system);
    char name[96];
    snprintf(name, sizeof name, "pad proxy XInputGetState %s, ratio to the system", what);
    FigureAtMost(Tagged(name).c_str(), p.proxy / p.system, "x", goal);
    snprintf(name, sizeof name, "pad proxy XInputGetState %s", what);
    Figure(Tagged(name).c_str(), p.proxy, "ns");
}

// What the proxy's own work is built from, timed in the same run: the
// clocks of its interval checks and the lock of its slow path.
template <class Fn>
double CallNs(Fn fn, int iterations) {
    std::vector<double> runs;
    for (int r = 0; r < 7; ++r) {
        double start = NowUs();
        for (int i = 0; i < iterations; ++i) fn();
        runs.push_back((NowUs() - start) * 1000.0 / iterations);
    }
    return Median(runs);
}

volatile DWORD g_sink;

double PrintParts() {
    const double precise = CallNs([] { g_sink = timeGetTime(); }, 100000);
    const double coarse = CallNs([] { g_sink = GetTickCount(); }, 1000000);
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    const double lock = CallNs([&] {
        EnterCriticalSection(&section);
        LeaveCriticalSection(&section);
    }, 1000000);
    DeleteCriticalSection(&section);
    printf("  %-44s %9.1f ns\n", "timeGetTime", precise);
    printf("  %-44s %9.1f ns\n", "GetTickCount", coarse);
    printf("  %-44s %9.1f ns\n", "critical section enter + leave", lock);
    Figure(Tagged("timeGetTime (the interval checks' precise clock)").c_str(), precise, "ns");
    Figure(Tagged("GetTickCount (the interval checks' coarse clock)").c_str(), coarse, "ns");
    Figure(Tagged("critical section enter + leave").c_str(), lock, "ns");
    return precise;
}

// The served queries one by one, timed with the processor's time stamp
// counter: the share that reads the precise clock (the last stretch of each
// 100 ms check interval, where the coarse tick cannot rule the check out)
// and the cost of the others.
void PrintServedSplit(GetStateFn proxy, double preciseNs) {
    const unsigned long long c0 = __rdtsc();
    const double u0 = NowUs();
    Sleep(100);
    const double cyclesPerNs = double(__rdtsc() - c0) / ((NowUs() - u0) * 1000.0);
    unsigned long long overhead = ~0ull;
    for (int i = 0; i < 1000; ++i) {
        const unsigned long long a = __rdtsc();
        overhead = std::min(overhead, __rdtsc() - a);
    }
    // A query that reads the precise clock costs at least half of it more.
    const double slowCycles = preciseNs * cyclesPerNs / 2;
    std::vector<double> fastShare, fastNs;
    XINPUT_STATE s;
    for (int r = 0; r < 7; ++r) {
        unsigned long long fastSum = 0;
        long fast = 0, all = 0;
        // 200 ms: two check intervals.
        for (const double end = NowUs() + 200000; NowUs() < end;) {
            for (int i = 0; i < 1000; ++i, ++all) {
                const unsigned long long a = __rdtsc();
                proxy(0, &s);
                const unsigned long long c = __rdtsc() - a - overhead;
                if (c < slowCycles) {
                    fastSum += c;
                    ++fast;
                }
            }
        }
        fastShare.push_back(100.0 * (all - fast) / all);
        fastNs.push_back(fast ? fastSum / cyclesPerNs / fast : 0);
    }
    printf("  %-44s %9.1f %%\n", "served queries that read the precise clock", Median(fastShare));
    printf("  %-44s %9.1f ns\n", "served query without a clock read", Median(fastNs));
    Figure(Tagged("pad proxy served queries that read the precise clock").c_str(), Median(fastShare), "%");
    Figure(Tagged("pad proxy served query without a precise clock read").c_str(), Median(fastNs), "ns");
}

constexpr double kServedGoal = 1.0;
constexpr double kForwardedGoal = 1.05;

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.rfind(L'\\') + 1);
}

}  // namespace

int main() {
    wchar_t systemDir[MAX_PATH] = {};
    GetSystemDirectoryW(systemDir, MAX_PATH);
    // The proxy first: it loads the system library by its absolute path. (Wine
    // would hand out its own module again for the copy loaded second.)
    HMODULE proxy = LoadLibraryW((OwnFolder() + L"padbench\\xinput1_3.dll").c_str());
    HMODULE system = LoadLibraryW((std::wstring(systemDir) + L"\\xinput1_3.dll").c_str());
    if (!system || !proxy || system == proxy) {
        printf("pad proxy benchmark: cannot load the two libraries (%p, %p)\n", (void*)system, (void*)proxy);
        return 1;
    }
    auto systemGet = reinterpret_cast<GetStateFn>(reinterpret_cast<void*>(GetProcAddress(system, "XInputGetState")));
    auto proxyGet = reinterpret_cast<GetStateFn>(reinterpret_cast<void*>(GetProcAddress(proxy, "XInputGetState")));
    if (!systemGet || !proxyGet || !GetProcAddress(proxy, reinterpret_cast<LPCSTR>(101))) {
        // Wine implements xinput1_3 itself: the copy loads only with
        // WINEDLLOVERRIDES="xinput1_3=n,b" (./orvane bench sets it).
        printf("pad proxy benchmark: the proxy was not loaded in place of the system library\n");
        return 1;
    }

    printf("pad proxy XInputGetState (median of 7 runs, system = Wine's xinput1_3 called directly)\n");
    Print("forwarded, no engine", SideBySide(systemGet, proxyGet, 0, 200000), kForwardedGoal);

    OrvRunMap engine;
    if (!engine.OpenForWriting()) {
        printf("pad proxy benchmark: cannot open the pad section\n");
        return 1;
    }
    engine.WriteButtons(0, 0x5);
    engine.WriteThumbs(0, 300, -300, 0, 1000);
    // The proxy looks for a new engine at most every 100 ms.
    XINPUT_STATE check{};
    for (int i = 0; i < 1000 && check.Gamepad.wButtons != 0x5000; ++i) {
        Sleep(1);
        proxyGet(0, &check);
    }
    if (check.Gamepad.wButtons != 0x5000) {
        printf("pad proxy benchmark: pad 0 is not served (%04x)\n", check.Gamepad.wButtons);
        return 1;
    }
    const Pair served = SideBySide(systemGet, proxyGet, 0, 200000);
    Print("served from the section", served, kServedGoal);
    PrintServedSplit(proxyGet, CallNs([] { g_sink = timeGetTime(); }, 100000));
    Print("forwarded, index 4, section open", SideBySide(systemGet, proxyGet, 4, 200000), kForwardedGoal);
    engine.SetDisabled(true);
    Print("forwarded, engine switched off", SideBySide(systemGet, proxyGet, 0, 200000), kForwardedGoal);
    Figure(Tagged("Wine's own XInputGetState (no pad connected)").c_str(), served.system, "ns");
    engine.CloseMap();
    printf("  for scale, in the same run:\n");
    PrintParts();
    return 0;
}
