#pragma once
// Four scripted joysticks whose every axis, hat and some buttons move each
// poll, and an input that counts its events without allocating: shared by
// the allocation test and the benchmark.
#include <cstdint>

#include "FakeInput.h"
#include "input/BaseJoyInput.h"

class CountingInput : public BaseJoyInput {
public:
    using BaseJoyInput::BaseJoyInput;
    ~CountingInput() override { Stop(); }
    void Tick() override {}  // the test or benchmark polls
    void Step() {
        FakeWorld::Current()->now += kPollPeriodMs;
        BaseJoyInput::Tick();
    }
    void OnXYZRot(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                  int32_t, int32_t, int32_t) override { ++events; }
    void OnPair(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                int32_t) override { ++events; }
    void OnSliderTrigger(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { ++events; }
    void OnPov(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        ++events;
    }
    void OnButton(int32_t, int32_t, uint32_t, const uint8_t*, const int32_t*) override { ++events; }
    long events = 0;
};

inline void AddMovingSticks(FakeWorld& world, int count) {
    for (int i = 0; i < count; ++i) world.AddController(L"Moving", 0x00110022 + i);
}

// Moves every axis of every controller to a new position, turns the hats
// and toggles a few buttons, different each step.
inline void MoveSticks(FakeWorld& world, int step) {
    for (size_t c = 0; c < world.controllers.size(); ++c) {
        DIJOYSTATE& s = world.controllers[c].script.state;
        LONG* axes[] = {&s.lX, &s.lY, &s.lZ, &s.lRx, &s.lRy, &s.lRz, &s.rglSlider[0], &s.rglSlider[1]};
        for (int k = 0; k < 8; ++k) *axes[k] = static_cast<LONG>((step * 37 + k * 61 + c * 17) % 511) - 255;
        for (int h = 0; h < 4; ++h) s.rgdwPOV[h] = static_cast<DWORD>(((step + h) % 9) * 4500);
        for (int j = 0; j < 32; ++j) s.rgbButtons[j] = ((step >> (j % 5)) & 1) ? 0x80 : 0;
    }
}
