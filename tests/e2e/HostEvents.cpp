/*
 * Keeps what the host's input callbacks deliver in one process-wide store, so that a test can poll
 * it. RegisterRecorders hands the five functions to the host; each takes the store's mutex,
 * appends one entry to its own list and returns 0. Entries keep the order of the callback's
 * arguments, joystick ID first, which is the order the tests index them by. They pile up until
 * Clear is called.
 */
#include "HostEvents.h"

namespace {
int32_t __stdcall OnButtonCb(int32_t joyId, uint32_t mask, const uint8_t* states, const int32_t* presses) {
    ButtonEvent e{joyId, mask, {}, {}};
    // The event gets its own copy of both arrays. The sizes come from ButtonEvent, so the caller
    // must supply 32 states and 32 press values.
    std::memcpy(e.states, states, sizeof e.states);
    std::memcpy(e.presses, presses, sizeof e.presses);
    std::lock_guard<std::mutex> g(Events().mutex);
    Events().buttons.push_back(e);
    return 0;
}

int32_t __stdcall OnXYZRotCb(int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry, int32_t rz,
                             int32_t ax, int32_t ay, int32_t az, int32_t arx, int32_t ary, int32_t arz) {
    std::lock_guard<std::mutex> g(Events().mutex);
    Events().xyz.push_back({joyId, x, y, z, rx, ry, rz, ax, ay, az, arx, ary, arz});
    return 0;
}

int32_t __stdcall OnPairCb(int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t a0, int32_t s0,
                           int32_t l0, int32_t a1, int32_t s1, int32_t l1) {
    std::lock_guard<std::mutex> g(Events().mutex);
    Events().pairs.push_back({joyId, x0, y0, x1, y1, a0, s0, l0, a1, s1, l1});
    return 0;
}

int32_t __stdcall OnPovCb(int32_t joyId, int32_t d0, int32_t d1, int32_t d2, int32_t d3, int32_t p0, int32_t p1,
                          int32_t p2, int32_t p3) {
    std::lock_guard<std::mutex> g(Events().mutex);
    Events().povs.push_back({joyId, d0, d1, d2, d3, p0, p1, p2, p3});
    return 0;
}
int32_t __stdcall OnSliderCb(int32_t joyId, int32_t s0, int32_t s1, int32_t a0, int32_t a1) {
    std::lock_guard<std::mutex> g(Events().mutex);
    Events().sliders.push_back({joyId, s0, s1, a0, a1});
    return 0;
}
}  // namespace

HostEvents& Events() {
    // The callbacks carry no context argument, so they find the store through this static.
    static HostEvents events;
    return events;
}

void RegisterRecorders(OrvaneHost& host) {
    host.SetCBOnButton(OnButtonCb);
    host.SetCBOnXYZRot(OnXYZRotCb);
    host.SetCBOnPair(OnPairCb);
    host.SetCBOnPov(OnPovCb);
    host.SetCBOnSliderTrigger(OnSliderCb);
}
