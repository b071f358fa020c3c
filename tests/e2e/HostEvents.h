#pragma once
// What the host's input callbacks received, recorded from the engine's
// report thread and read by the test thread.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "support/OrvaneHost.h"

struct ButtonEvent {
    int32_t joyId;
    uint32_t mask;
    uint8_t states[32];
    int32_t presses[32];
};

struct HostEvents {
    std::mutex mutex;
    std::vector<ButtonEvent> buttons;
    std::vector<std::vector<int32_t>> xyz;   // joyId, the six axes, the six averages
    std::vector<std::vector<int32_t>> pairs;  // joyId, x0 y0 x1 y1, angle speed length of both
    std::vector<std::vector<int32_t>> povs;   // joyId, four directions, four presses
    std::vector<std::vector<int32_t>> sliders;  // joyId, slider 0, slider 1, their averages

    void Clear() {
        std::lock_guard<std::mutex> g(mutex);
        buttons.clear();
        xyz.clear();
        pairs.clear();
        povs.clear();
        sliders.clear();
    }
    template <class Pred>
    bool AnyButton(Pred pred) {
        std::lock_guard<std::mutex> g(mutex);
        for (const ButtonEvent& e : buttons)
            if (pred(e)) return true;
        return false;
    }
    template <class Pred>
    static bool Any(std::mutex& m, const std::vector<std::vector<int32_t>>& list, Pred pred) {
        std::lock_guard<std::mutex> g(m);
        for (const std::vector<int32_t>& v : list)
            if (pred(v)) return true;
        return false;
    }
};

HostEvents& Events();

// Registers the recording callbacks with the host's DLL.
void RegisterRecorders(OrvaneHost& host);
