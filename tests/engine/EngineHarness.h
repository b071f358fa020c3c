#pragma once
// A deterministic bench for the mapping engine: profiles built from the
// host's words, events fed straight into RunProfile's entries, ticks driven
// with a fake clock, and every output the engine asks for recorded at the
// PlayKeys / PlayMouse / StopAction boundary.
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/Records.h"
#include "engine/EngineHost.h"
#include "engine/RunProfile.h"
#include "orvane/OrvaneRun.h"

namespace harness {

// ---- Words ------------------------------------------------------------------

// An action word, field by field, each field replaced as a whole. A field's
// mask is its macro at all ones.
struct Act {
    uint32_t word = 0;
    Act& Set(uint32_t field, uint32_t mask) {
        word = (word & ~mask) | (field & mask);
        return *this;
    }
    // A first/second select (bit 0 the first parameter, bit 1 the second)
    // in the flags of one condition.
    Act& Select(uint32_t sel, uint32_t first, uint32_t second) {
        return Set(((sel & 1) ? first : 0) | ((sel & 2) ? second : 0), first | second);
    }
    static Act Keys() { return Act().Set(ORV_ACTION_KIND(ORV_KIND_KEYS), ORV_ACTION_KIND(0xFF)); }
    static Act Mouse() { return Act().Set(ORV_ACTION_KIND(ORV_KIND_MOUSE), ORV_ACTION_KIND(0xFF)); }
    Act& Mode(uint32_t m) { return Set(ORV_ACTION_MODE(m), ORV_ACTION_MODE(0xF)); }
    Act& Hold(uint32_t sel) { return Select(sel, ORV_ACTION_HOLD1, ORV_ACTION_HOLD2); }
    Act& Threshold(uint32_t sel) { return Select(sel, ORV_ACTION_THRESHOLD1, ORV_ACTION_THRESHOLD2); }
    Act& Modifier(uint32_t sel) { return Select(sel, ORV_ACTION_MODIFIER1, ORV_ACTION_MODIFIER2); }
    Act& Cycle(uint32_t sel) { return Select(sel, ORV_ACTION_CYCLE_STEP1, ORV_ACTION_CYCLE_STEP2); }
    Act& Special(uint32_t kind, uint32_t onStep) {
        return Set(ORV_ACTION_SPECIAL_STEP(onStep), ORV_ACTION_SPECIAL_STEP(3))
            .Set(ORV_ACTION_SPECIAL(kind), ORV_ACTION_SPECIAL(3));
    }
    Act& StepSound() { return Set(ORV_ACTION_STEP_SOUND, ORV_ACTION_STEP_SOUND); }
    Act& SpecialSound() { return Set(ORV_ACTION_SPECIAL_SOUND, ORV_ACTION_SPECIAL_SOUND); }
    // Curves 1..4; curve 4 sets every bit of the field.
    Act& Acceleration(uint32_t a) { return Set(ORV_ACTION_ACCELERATION(a), ORV_ACTION_ACCELERATION(4)); }
};

// A link word: modifier buttons 1 and 2, target button, target page.
inline uint32_t Links(uint32_t mod1, uint32_t mod2 = 0, uint32_t target = 0, uint32_t page = 0) {
    return ORV_LINK_WORD(mod1, mod2, target, page);
}

// A key set of up to four virtual keys.
inline uint32_t KeysOf(const char* keys) {
    uint8_t vk[4] = {};
    for (int i = 0; i < 4 && keys[i]; ++i) vk[i] = static_cast<uint8_t>(keys[i]);
    return ORV_KEYS(vk[0], vk[1], vk[2], vk[3]);
}

// A pair word: mode number, span and diagonal in whole degrees.
inline uint32_t PairWord(uint32_t modeNumber, int32_t spanDegrees, int32_t diagonalDegrees) {
    return ORV_PAIR_WORD(spanDegrees, diagonalDegrees, modeNumber);
}

constexpr uint32_t Button(uint32_t n) { return ORV_BUTTON(n); }

// ---- Profiles ---------------------------------------------------------------

struct ProfileBuilder {
    std::unique_ptr<Profile> profile = std::make_unique<Profile>();

    Page& AddPage(const wchar_t* name, PageWords words = PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 0, 0, 0}) {
        auto page = std::make_unique<Page>();
        page->profile = profile.get();
        page->name = name;
        page->SetWords(words);
        profile->pages.push_back(std::move(page));
        return *profile->pages.back();
    }
    Page& PageAt(size_t i) { return *profile->pages[i]; }
    Function& AddKeys(Page& page, uint32_t trigger, Act action, std::initializer_list<const char*> keys,
                      uint32_t links = 0, uint32_t delayMs = 0) {
        uint32_t words[3] = {};
        size_t i = 0;
        for (const char* k : keys) words[i++] = KeysOf(k);
        Function& f = Add(page, trigger, action, links, delayMs);
        f.StoreKeySets(words);
        return f;
    }
    Function& AddMouse(Page& page, uint32_t trigger, Act action, const uint32_t (&blocks)[3],
                       uint32_t position = 0) {
        Function& f = Add(page, trigger, action, 0, 0);
        f.StoreMouseBlocks(blocks, position);
        return f;
    }
    Function& Add(Page& page, uint32_t trigger, Act action, uint32_t links, uint32_t delayMs) {
        auto f = std::make_unique<Function>();
        f->page = &page;
        f->SetTrigger(trigger);
        f->SetAction(action.word);
        f->SetLinks(links);
        f->SetTiming(delayMs);
        page.functions.push_back(std::move(f));
        return *page.functions.back();
    }
};

// ---- The recording owner ----------------------------------------------------------

class RecordingHost : public EngineHost {
public:
    struct MouseCall {
        int32_t speedX, speedY, absX, absY, hWheel, vWheel;
        bool buttons[5];
        bool repeat, toggle, tap, confine, centre;
        int32_t duty;
        uint32_t delayMs, periodMs;
    };
    struct KeyCall {
        bool repeat, toggle, tap;
        int32_t duty;
        uint32_t delayMs, periodMs;
    };

    bool PlayKeys(const void* owner, const uint8_t keys[4], bool repeat, bool toggle, bool tap, int32_t duty,
                  uint32_t delayMs, uint32_t periodMs) override {
        std::string k;
        for (int i = 0; i < 4; ++i)
            if (keys[i]) k += static_cast<char>(keys[i]);
        log.push_back("keys " + k);
        playing[owner] = k;
        lastKeys = KeyCall{repeat, toggle, tap, duty, delayMs, periodMs};
        return true;
    }
    bool PlayMouse(const void* owner, int32_t speedX, int32_t speedY, const bool buttons[5], int32_t absX,
                   int32_t absY, int32_t hWheel, int32_t vWheel, bool repeat, bool toggle, bool tap, int32_t duty,
                   bool confine, bool centre, uint32_t delayMs, uint32_t periodMs) override {
        MouseCall c{speedX, speedY, absX, absY, hWheel, vWheel, {}, repeat, toggle, tap, confine, centre,
                    duty, delayMs, periodMs};
        for (int i = 0; i < 5; ++i) c.buttons[i] = buttons[i];
        mouse.push_back(c);
        log.push_back("mouse");
        playing[owner] = "mouse";
        return true;
    }
    bool StopAction(const void* owner, bool delayed) override {
        auto it = playing.find(owner);
        log.push_back(std::string(delayed ? "stop delayed " : "stop ") + (it == playing.end() ? "-" : it->second));
        if (it != playing.end()) playing.erase(it);
        return true;
    }
    bool HasAction(const void* owner) override { return playing.count(owner) != 0; }
    bool PlayProfileSound(int type) override {
        sounds.push_back(type);
        return true;
    }
    bool LaunchProgram(uint32_t launchCode) override {
        launches.push_back(launchCode);
        return launchResult;
    }
    void NotifyPage(Profile*, Page* page) override { pages.push_back(page ? page->name : L"<null>"); }

    // The log since the last call, emptied.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    // What is still running: one entry per owner whose action was not stopped.
    std::multiset<std::string> Playing() const {
        std::multiset<std::string> out;
        for (const auto& p : playing) out.insert(p.second);
        return out;
    }

    std::vector<std::string> log;
    std::map<const void*, std::string> playing;
    std::vector<MouseCall> mouse;
    KeyCall lastKeys{};
    std::vector<int> sounds;
    std::vector<uint32_t> launches;
    std::vector<std::wstring> pages;
    bool launchResult = true;
};

using Log = std::vector<std::string>;

// ---- The fake clock ------------------------------------------------------------

inline DWORD& FakeNow() {
    static DWORD now = 1000000;
    return now;
}
inline DWORD WINAPI FakeClock() { return FakeNow(); }

// ---- The fixture ---------------------------------------------------------------

constexpr int32_t kFull = 1000;

class EngineTest : public testing::Test {
protected:
    void SetUp() override { engine.SetClock(&FakeClock); }
    void TearDown() override { engine.Disarm(); }

    bool Load() { return engine.Load(build.profile.get()); }

    // Engine ticks of 100 ms each.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            FakeNow() += 100;
            engine.OnTimer();
        }
    }

    // One button event: the listed buttons change (2 pressed, 1 released);
    // buttons pressed earlier report 3 (held), the rest 0.
    void Buttons(std::initializer_list<std::pair<int, int>> changes, int32_t joyId = 0, int32_t value = kFull) {
        uint8_t states[32] = {};
        int32_t values[32] = {};
        for (int n : held[joyId]) {
            states[n - 1] = 3;
            values[n - 1] = value;
        }
        for (const auto& c : changes) {
            states[c.first - 1] = static_cast<uint8_t>(c.second);
            values[c.first - 1] = c.second == 1 ? 0 : value;
            if (c.second == 2) held[joyId].insert(c.first);
            if (c.second == 1) held[joyId].erase(c.first);
        }
        uint32_t mask = 0;
        for (int n : held[joyId]) mask |= 1u << (n - 1);
        engine.OnButton(joyId, mask, states, values);
    }
    void Press(int n, int32_t joyId = 0) { Buttons({{n, 2}}, joyId); }
    void Release(int n, int32_t joyId = 0) { Buttons({{n, 1}}, joyId); }
    void Hold(int32_t joyId = 0) { Buttons({}, joyId); }

    ProfileBuilder build;
    RecordingHost host;
    RunProfile engine{&host};
    std::map<int32_t, std::set<int>> held;
};

}  // namespace harness
