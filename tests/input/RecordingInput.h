#pragma once
// A joystick input whose events are recorded, polled by the test itself.
#include <windows.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "FakeInput.h"
#include "input/BaseJoyInput.h"

enum class EventKind { XYZRot, Pair, SliderTrigger, Pov, Button };

struct RecordedEvent {
    EventKind kind;
    std::vector<int32_t> args;  // every argument, the reserved 0 first
    std::array<uint8_t, 32> states{};
    std::array<int32_t, 32> presses{};
    DWORD thread = 0;
};

class RecordingInput : public BaseJoyInput {
public:
    // `ownPolls`: the pump thread's idle calls are ignored and the test
    // polls through Step, so every poll runs on the test thread.
    explicit RecordingInput(const JoySystem& system, bool ownPolls = true)
        : BaseJoyInput(system), ownPolls_(ownPolls) {}
    ~RecordingInput() override { Stop(); }

    void Tick() override {
        if (!ownPolls_) BaseJoyInput::Tick();
    }
    // Advances the fake clock and runs one idle call.
    void Step(DWORD ms = kPollPeriodMs) {
        FakeWorld::Current()->now += ms;
        BaseJoyInput::Tick();
    }

    std::array<int32_t, 64> Inputs(int index) {
        return WithJoystick(index, [](JoyDevice* joy) {
            std::array<int32_t, 64> v{};
            if (joy) std::copy(joy->inputValues, joy->inputValues + 64, v.begin());
            return v;
        });
    }
    bool HasJoystick(int index) {
        return WithJoystick(index, [](JoyDevice* joy) { return joy != nullptr; });
    }
    int XIndex(int index) {
        return WithJoystick(index, [](JoyDevice* joy) { return joy ? joy->xIndex : -2; });
    }

    std::vector<std::wstring> Traces() {
        std::lock_guard<std::mutex> g(m_);
        return traces_;
    }
    void Trace(const wchar_t* text) override {
        std::lock_guard<std::mutex> g(m_);
        traces_.emplace_back(text);
    }

    std::vector<RecordedEvent> Take() {
        std::lock_guard<std::mutex> g(m_);
        std::vector<RecordedEvent> out;
        out.swap(events_);
        return out;
    }
    std::vector<RecordedEvent> Take(EventKind kind) {
        std::vector<RecordedEvent> out;
        for (RecordedEvent& e : Take())
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    void OnXYZRot(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h, int32_t i,
                  int32_t j, int32_t k, int32_t l, int32_t m, int32_t n) override {
        Add(EventKind::XYZRot, {a, b, c, d, e, f, g, h, i, j, k, l, m, n});
    }
    void OnPair(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h, int32_t i,
                int32_t j, int32_t k, int32_t l) override {
        Add(EventKind::Pair, {a, b, c, d, e, f, g, h, i, j, k, l});
    }
    void OnSliderTrigger(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) override {
        Add(EventKind::SliderTrigger, {a, b, c, d, e, f});
    }
    void OnPov(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h, int32_t i,
               int32_t j) override {
        Add(EventKind::Pov, {a, b, c, d, e, f, g, h, i, j});
    }
    void OnButton(int32_t reserved, int32_t joyId, uint32_t mask, const uint8_t* states,
                  const int32_t* presses) override {
        RecordedEvent e{EventKind::Button, {reserved, joyId, static_cast<int32_t>(mask)}};
        std::copy(states, states + 32, e.states.begin());
        std::copy(presses, presses + 32, e.presses.begin());
        e.thread = GetCurrentThreadId();
        std::lock_guard<std::mutex> g(m_);
        events_.push_back(e);
    }

private:
    void Add(EventKind kind, std::vector<int32_t> args) {
        RecordedEvent e{kind, std::move(args)};
        e.thread = GetCurrentThreadId();
        std::lock_guard<std::mutex> g(m_);
        events_.push_back(e);
    }
    bool ownPolls_;
    std::mutex m_;
    std::vector<RecordedEvent> events_;
    std::vector<std::wstring> traces_;
};
