// Mouse output: buttons counted across actions, and once per tick the summed
// pointer and wheel input in a single SendInput call.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "output/OrvKeyMse.h"

namespace {
constexpr int32_t kSubPixels = 33000;      // speed units per pixel and ms
constexpr int32_t kWheelTimeScale = 250000;  // interval = this / |sum| ms
constexpr int32_t kWheelStep = 30;
// Absolute moves are on the virtual desktop, so a target on any monitor,
// including one left of or above the primary, is reachable.
constexpr DWORD kMoveAbsolute = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
constexpr int64_t kAbsoluteSteps = 65536;

struct ButtonEvent {
    DWORD down, up, data;
};
constexpr ButtonEvent kButtons[kMouseButtons] = {
    {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0},
    {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 0},
    {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0},
    {MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1},
    {MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON2},
};

INPUT MouseInput(DWORD flags, LONG dx, LONG dy, DWORD data, LPARAM extraInfo) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    input.mi.time = 0;
    input.mi.dwExtraInfo = static_cast<ULONG_PTR>(extraInfo);
    return input;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    if (value < low) value = low;
    if (value > high) value = high;
    return value;
}

// One axis of the virtual desktop.
struct DesktopAxis {
    int32_t origin, extent;
    // The normalised coordinate that lands on `pixel`, which is first held
    // to the desktop. The system places n at origin + floor(n * extent /
    // 65536), so the smallest n of the pixel's range is the ceiling below;
    // computed in 64 bits, as a target may be any 16-bit pixel.
    LONG Normalise(int64_t pixel) const {
        int64_t offset = pixel - origin;
        if (offset > extent - 1) offset = extent - 1;
        if (offset < 0) offset = 0;
        const int64_t n = (offset * kAbsoluteSteps + extent - 1) / extent;
        return static_cast<LONG>(n < kAbsoluteSteps ? n : kAbsoluteSteps - 1);
    }
};

// The wheel collects time toward its next step; a step is 30 against the
// direction of the sum.
bool WheelStep(int32_t sum, int32_t& time, uint32_t dt, DWORD& data) {
    if (sum == 0) {
        time = 0;
        return false;
    }
    time += static_cast<int32_t>(dt);
    const int32_t interval = static_cast<int32_t>(kWheelTimeScale / std::llabs(sum));
    if (time < interval) return false;
    time -= interval;
    data = static_cast<DWORD>(sum > 0 ? -kWheelStep : kWheelStep);
    return true;
}
}  // namespace

void OrvKeyMse::SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    LockGuard guard(lock);
    windowLeft = left;
    windowTop = top;
    windowRight = right;
    windowBottom = bottom;
    const double halfWidth = (static_cast<double>(right) - left) * 0.5;
    const double halfHeight = (static_cast<double>(bottom) - top) * 0.5;
    radius = static_cast<int32_t>(std::trunc(std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight) + 1.0));
}

std::array<int32_t, 4> OrvKeyMse::WindowRect() {
    LockGuard guard(lock);
    return {windowLeft, windowTop, windowRight, windowBottom};
}

void OrvKeyMse::SendButton(int index, bool up, LPARAM extraInfo) {
    if (preview) return;
    const ButtonEvent& event = kButtons[index];
    INPUT input = MouseInput(up ? event.up : event.down, 0, 0, event.data, extraInfo);
    system.Send(1, &input, sizeof(INPUT));
}

void OrvKeyMse::PressButtons(const bool buttons[5]) {
    LPARAM extraInfo = system.ExtraInfo();
    for (int i = 0; i < kMouseButtons; ++i) {
        if (buttons[i] && ++buttonHolds[i] == 1) SendButton(i, false, extraInfo);
    }
}

void OrvKeyMse::ReleaseButtons(const bool buttons[5]) {
    LPARAM extraInfo = system.ExtraInfo();
    for (int i = kMouseButtons - 1; i >= 0; --i) {
        if (buttons[i] && --buttonHolds[i] == 0) SendButton(i, true, extraInfo);
    }
}

void OrvKeyMse::ChangeButtons(const bool from[5], const bool to[5]) {
    bool gone[kMouseButtons];
    bool joined[kMouseButtons];
    for (int i = 0; i < kMouseButtons; ++i) {
        gone[i] = from[i] && !to[i];
        joined[i] = to[i] && !from[i];
    }
    ReleaseButtons(gone);
    PressButtons(joined);
}

void OrvKeyMse::RefreshMouse(OutputAction& action) {
    // As for keys: the running phase stands. Held buttons are handed over
    // by difference, an up phase takes the new buttons without an event;
    // speeds, targets and wheels were replaced by PlayMouse already.
    if (action.nextDuty != -1) action.duty = action.nextDuty;
    if (action.down) ChangeButtons(action.buttons, action.nextButtons);
    for (int i = 0; i < kMouseButtons; ++i) action.buttons[i] = action.nextButtons[i];
    action.repeat = action.nextRepeat;
    action.toggle = action.nextToggle;
    action.confine = action.nextConfine;
    action.centre = action.nextCentre;
    if (action.nextTap && !action.tap) {
        action.tap = true;
        action.tapMoveDone = false;
        action.elapsedMs = 0;
    }
}

void OrvKeyMse::MoveStep(OutputAction& action, MouseSums& sums) {
    if (action.tap && action.elapsedMs >= action.halfPeriodMs) {
        // A tap moves during its first half period only.
        if (action.moved) {
            action.moved = false;
            action.tapMoveDone = true;
            return;
        }
        if (action.tapMoveDone) return;
        action.elapsedMs = 0;
    }
    const bool positions = action.confine && action.centre;
    if (action.speedX != 0 && !sums.lockX) {
        sums.confineX = action.confine;
        sums.sumX += action.speedX;
        if (positions) {
            // This action alone decides X for the rest of the tick.
            sums.lockX = true;
            sums.sumX = action.speedX;
            sums.targetX = -1;
        }
    }
    if (action.speedY != 0 && !sums.lockY) {
        sums.confineY = action.confine;
        sums.sumY += action.speedY;
        if (positions) {
            sums.lockY = true;
            sums.sumY = action.speedY;
            sums.targetY = -1;
        }
    }
    if (action.absX != -1 && !sums.lockX) sums.targetX = action.absX;
    if (action.absY != -1 && !sums.lockY) sums.targetY = action.absY;
    sums.hSum += action.hWheel;
    sums.vSum += action.vWheel;
    action.moved = true;
}

void OrvKeyMse::CentreReturn(const OutputAction& action, MouseSums& sums) {
    if (action.speedX != 0) {
        sums.lockX = true;
        sums.sumX = 0;
    }
    if (action.speedY != 0) {
        sums.lockY = true;
        sums.sumY = 0;
    }
}

void OrvKeyMse::EmitMouse(const MouseSums& sums, uint32_t dt) {
    // Most ticks move nothing: they collect no input and only settle the
    // carried state, so they skip the cursor and screen queries (round trips
    // to the window system on every tick of an idle engine).
    if (sums.targetX == -1 && sums.targetY == -1 && !sums.lockX && !sums.lockY && sums.sumX == 0 &&
        sums.sumY == 0 && sums.hSum == 0 && sums.vSum == 0) {
        remainderX = remainderY = 0;
        hWheelTime = vWheelTime = 0;
        return;
    }
    const LPARAM extraInfo = system.ExtraInfo();
    POINT pt{};
    if (!system.CursorPos(&pt)) pt = POINT{0, 0};
    // A failed query (0) must not divide by zero.
    const DesktopAxis axisX{system.Metric(SM_XVIRTUALSCREEN), std::max(system.Metric(SM_CXVIRTUALSCREEN), 1)};
    const DesktopAxis axisY{system.Metric(SM_YVIRTUALSCREEN), std::max(system.Metric(SM_CYVIRTUALSCREEN), 1)};
    INPUT inputs[5];
    UINT count = 0;

    if (sums.targetX != -1 || sums.targetY != -1) {
        if (sums.targetX != -1) pt.x = sums.targetX;
        if (sums.targetY != -1) pt.y = sums.targetY;
        inputs[count++] = MouseInput(kMoveAbsolute, axisX.Normalise(pt.x), axisY.Normalise(pt.y), 0, extraInfo);
    }

    if (sums.lockX || sums.lockY) {
        LONG x = pt.x;
        LONG y = pt.y;
        // Before the first window rectangle (all zero) the pointer stays on
        // the locked axis. A window on a monitor left of or above the
        // primary has negative coordinates, -1 among them: only an empty
        // rectangle means "no window".
        if (sums.lockX && windowRight > windowLeft) {
            const int32_t pos = windowLeft + (windowRight - windowLeft) / 2 + radius * sums.sumX / 1000;
            x = Clamp(pos, windowLeft, windowRight - 1);
        }
        if (sums.lockY && windowBottom > windowTop) {
            const int32_t pos = windowTop + (windowBottom - windowTop) / 2 + radius * sums.sumY / 1000;
            y = Clamp(pos, windowTop, windowBottom - 1);
        }
        inputs[count++] = MouseInput(kMoveAbsolute, axisX.Normalise(x), axisY.Normalise(y), 0, extraInfo);
    }

    if (sums.sumX == 0 && sums.sumY == 0) {
        remainderX = remainderY = 0;
    } else {
        int64_t accX = 0;
        int64_t accY = 0;
        if (!sums.lockX) accX = remainderX + static_cast<int64_t>(sums.sumX) * dt;
        if (!sums.lockY) accY = remainderY + static_cast<int64_t>(sums.sumY) * dt;
        int32_t moveX = static_cast<int32_t>(accX / kSubPixels);
        int32_t moveY = static_cast<int32_t>(accY / kSubPixels);
        if (moveX != 0 || moveY != 0) {
            if (sums.confineX) {
                if (pt.x + moveX < windowLeft) moveX = windowLeft - pt.x;
                if (pt.x + moveX >= windowRight - 1) moveX = windowRight - 1 - pt.x;
            }
            if (sums.confineY) {
                if (pt.y + moveY < windowTop) moveY = windowTop - pt.y;
                if (pt.y + moveY >= windowBottom - 1) moveY = windowBottom - 1 - pt.y;
            }
            inputs[count++] = MouseInput(MOUSEEVENTF_MOVE, moveX, moveY, 0, extraInfo);
        }
        // With no whole pixel the accumulation is below one pixel anyway, so
        // the carried remainder is the accumulation itself.
        remainderX = static_cast<int32_t>(accX % kSubPixels);
        remainderY = static_cast<int32_t>(accY % kSubPixels);
    }

    DWORD data = 0;
    if (WheelStep(sums.hSum, hWheelTime, dt, data)) {
        inputs[count++] = MouseInput(MOUSEEVENTF_HWHEEL, 0, 0, data, extraInfo);
    }
    if (WheelStep(sums.vSum, vWheelTime, dt, data)) {
        inputs[count++] = MouseInput(MOUSEEVENTF_WHEEL, 0, 0, data, extraInfo);
    }

    if (count > 0 && !preview) system.Send(count, inputs, sizeof(INPUT));
}
