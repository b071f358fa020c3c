#pragma once
// Whether every key and mouse button pressed at the target was let go again.
// The target window and the host's window both record what they receive on
// one clock: a key pressed while the target is in front can be released
// after the host's window took the front, and its up then reaches the host.
#include <map>
#include <string>
#include <vector>

struct InputMessage {
    unsigned long ms;
    std::string what;  // "key 41", "button left"
    bool down;
    bool atTarget;
};

struct PairResult {
    unsigned long paired = 0;  // downs at the target with an up at or after them
    std::vector<std::string> unpaired;  // what was down last and never came up
};

inline PairResult PairUp(const std::vector<InputMessage>& messages) {
    std::map<std::string, unsigned long> lastUp;
    std::map<std::string, bool> everUp;
    for (const InputMessage& m : messages)
        if (!m.down && (!everUp[m.what] || m.ms > lastUp[m.what])) {
            lastUp[m.what] = m.ms;
            everUp[m.what] = true;
        }
    PairResult r;
    std::map<std::string, bool> reported;
    for (const InputMessage& m : messages) {
        if (!m.down) continue;
        if (everUp[m.what] && m.ms <= lastUp[m.what]) {
            if (m.atTarget) ++r.paired;
        } else if (!reported[m.what]) {
            reported[m.what] = true;
            r.unpaired.push_back(m.what + " at " + std::to_string(m.ms) + " ms" +
                                 (m.atTarget ? " (target)" : " (host window)"));
        }
    }
    return r;
}
