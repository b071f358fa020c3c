#pragma once
// Whether every key and mouse button pressed at the target was let go again.
// The target window and the host's window both record what they receive on
// one clock: a key pressed while the target is in front can be released
// after the host's window took the front, and its up then reaches the host;
// released while the front is changing hands, its up reaches no window, and
// the window that took the press saw its focus go instead. The soak's hooks
// check separately that every injected press came up.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The names the pairing goes by: "key 41", "button left".
inline std::string KeyName(unsigned long vk) {
    char what[16];
    snprintf(what, sizeof what, "key %02lX", vk & 0xFF);
    return what;
}
constexpr int kMouseButtonCount = 5;
inline std::string ButtonName(int index) {
    static const char* const kNames[kMouseButtonCount] = {"left", "right", "middle", "x1", "x2"};
    return std::string("button ") + kNames[index];
}

struct InputMessage {
    unsigned long ms;
    std::string what;  // "key 41", "button left"
    bool down;
    bool atTarget;
};

// The `what` of a window's loss of the keyboard focus.
constexpr const char* kFocusLost = "focus lost";

struct PairResult {
    unsigned long paired = 0;  // downs at the target let go at or after them
    std::vector<std::string> unpaired;  // what was down last and never came up
};

inline PairResult PairUp(const std::vector<InputMessage>& messages) {
    std::map<std::string, unsigned long> lastUp;
    std::map<std::string, bool> everUp;
    // Per window (0: the host's, 1: the target) its latest focus loss.
    unsigned long lastLoss[2] = {0, 0};
    bool everLost[2] = {false, false};
    for (const InputMessage& m : messages) {
        if (m.what == kFocusLost) {
            const int w = m.atTarget ? 1 : 0;
            if (!everLost[w] || m.ms > lastLoss[w]) lastLoss[w] = m.ms;
            everLost[w] = true;
        } else if (!m.down && (!everUp[m.what] || m.ms > lastUp[m.what])) {
            lastUp[m.what] = m.ms;
            everUp[m.what] = true;
        }
    }
    PairResult r;
    std::map<std::string, bool> reported;
    for (const InputMessage& m : messages) {
        if (!m.down) continue;
        // A key's up goes to the window with the focus, or to none while the
        // front changes hands; a button's to the window under the pointer.
        const int w = m.atTarget ? 1 : 0;
        const bool key = m.what.compare(0, 4, "key ") == 0;
        const bool letGo = (everUp[m.what] && m.ms <= lastUp[m.what]) || (key && everLost[w] && m.ms <= lastLoss[w]);
        if (letGo) {
            if (m.atTarget) ++r.paired;
        } else if (!reported[m.what]) {
            reported[m.what] = true;
            r.unpaired.push_back(m.what + " at " + std::to_string(m.ms) + " ms" +
                                 (m.atTarget ? " (target)" : " (host window)"));
        }
    }
    return r;
}
