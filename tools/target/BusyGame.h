#pragma once
// The busy game of game_probe --threads: several threads query the pads as
// fast as they can while the main thread watches them and writes the counts.
#include <windows.h>
#include <xinput.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "RecordFile.h"

using GetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

struct BusyQuerier {
    std::atomic<DWORD> since{0};  // tick the running query began, 0 between queries
    std::atomic<bool> reported{false};
};

inline int RunBusyGame(RecordFile& record, GetStateFn getState, int threads, DWORD durationMs) {
    constexpr DWORD kStallMs = 5000;
    std::atomic<bool> stop{false};
    std::atomic<unsigned long> calls{0}, errors{0};
    std::atomic<DWORD> maxMs{0};
    std::atomic<unsigned long> stalled{0};
    std::vector<std::unique_ptr<BusyQuerier>> queriers;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        queriers.push_back(std::make_unique<BusyQuerier>());
        BusyQuerier* q = queriers.back().get();
        workers.emplace_back([&, q, t] {
            DWORD pad = static_cast<DWORD>(t) % XUSER_MAX_COUNT;
            while (!stop.load()) {
                XINPUT_STATE state{};
                DWORD start = GetTickCount();
                q->since.store(start | 1u);
                DWORD rc = getState(pad, &state);
                DWORD took = GetTickCount() - start;
                q->since.store(0);
                DWORD seen = maxMs.load();
                while (took > seen && !maxMs.compare_exchange_weak(seen, took)) {
                }
                if (rc != ERROR_SUCCESS && rc != ERROR_DEVICE_NOT_CONNECTED) ++errors;
                ++calls;
                pad = (pad + 1) % XUSER_MAX_COUNT;
                // Let the other threads and the engine in now and then.
                if ((calls.load() & 63) == 0) Sleep(0);
            }
        });
    }
    auto counts = [&](const char* word) {
        record.Line("%s calls=%lu errors=%lu maxms=%lu stalled=%lu", word, calls.load(), errors.load(),
                    static_cast<unsigned long>(maxMs.load()), stalled.load());
    };
    DWORD lastAlive = record.Elapsed();
    while (record.Elapsed() < durationMs) {
        Sleep(50);
        DWORD now = GetTickCount();
        for (size_t i = 0; i < queriers.size(); ++i) {
            DWORD since = queriers[i]->since.load();
            if (since && now - since >= 0x80000000u) since = 0;  // begun after `now` was taken
            if (since && now - since > kStallMs && !queriers[i]->reported.exchange(true)) {
                ++stalled;
                record.Line("stall thread=%u ms=%lu", static_cast<unsigned>(i),
                            static_cast<unsigned long>(now - since));
            }
        }
        if (record.Elapsed() - lastAlive >= 1000) {
            lastAlive = record.Elapsed();
            counts("alive");
        }
    }
    stop.store(true);
    for (std::thread& w : workers) w.join();
    counts("done");
    return stalled.load() == 0 && errors.load() == 0 ? 0 : 1;
}
