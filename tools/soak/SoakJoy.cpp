/*
 * Changes the axes, POVs and buttons of two virtual joysticks at random until told to stop,
 * counting the changes the driver accepted. Phases of differing rates alternate bursts with near
 * quiet. While rest is set, both devices stay centred.
 */
#include "SoakJoy.h"

#include "SoakState.h"

namespace {
// Centre and the two ends get draws of their own, since a plain draw over the range would seldom
// hit them.
int32_t AxisValue(Dice& d) {
    switch (d.Below(4)) {
    case 0: return 0;
    case 1: return d.Chance(50) ? -1000 : 1000;
    default: return d.Between(-1000, 1000);
    }
}

uint32_t PovValue(Dice& d) {
    if (d.Chance(30)) return kVJoyPovCentred;
    // Hundredths of a degree: either one of eight directions, such as 3 * 4500 = 13500, or any
    // angle below a full circle.
    return d.Chance(60) ? static_cast<uint32_t>(d.Below(8)) * 4500u : static_cast<uint32_t>(d.Below(36000));
}
}  // namespace

void RunJoyThread(VJoyDriver& driver, std::atomic<bool>& rest, std::atomic<bool>& stop,
                  std::atomic<unsigned long>& changes) {
    Dice d(GetTickCount() ^ 0x70Au);
    bool resting = false;
    // Percent chance an element changes in one pass; a new rate each phase.
    static const int rates[] = {100, 30, 5, 1};
    int rate = 100;
    DWORD phaseEnd = 0;
    while (!stop.load()) {
        if (rest.load()) {
            // Centres once per rest, not on every pass.
            if (!resting) {
                driver.Centre(0);
                driver.Centre(1);
                resting = true;
            }
            Sleep(5);
            continue;
        }
        resting = false;
        // Unsigned subtraction keeps this right when the tick count wraps: now 5 and an end of
        // 0xFFFFFFFB differ by 10, so the phase is over.
        if (GetTickCount() - phaseEnd < 0x80000000u) {
            rate = rates[d.Below(4)];
            phaseEnd = GetTickCount() + static_cast<DWORD>(d.Between(200, 2000));
        }
        for (int dev = 0; dev < 2; ++dev) {
            for (int axis = 0; axis < 8; ++axis)
                if (d.Chance(rate) && driver.SetAxis(dev, axis, AxisValue(d))) ++changes;
            for (int pov = 0; pov < 4; ++pov)
                if (d.Chance(rate) && driver.SetPov(dev, pov, PovValue(d))) ++changes;
            for (int button = 1; button <= 32; ++button)
                if (d.Chance(rate) && driver.SetButton(dev, button, d.Chance(50))) ++changes;
        }
        Sleep(1);
    }
}
