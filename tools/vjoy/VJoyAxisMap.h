#pragma once
#include <windows.h>

#include <cstdint>

// What an application set for one axis through DIPROP_RANGE, DIPROP_DEADZONE
// and DIPROP_SATURATION; the defaults are DirectInput's for joystick axes.
struct VJoyAxisProps {
    LONG min = 0;
    LONG max = 65535;
    DWORD deadZone = 0;       // 0..10000, share of each half around the centre
    DWORD saturation = 10000;  // 0..10000, share of each half where the extreme is reached
};

// A physical position (-1000..1000) as DirectInput reports it in the
// application's range: inside the dead zone the centre, beyond the
// saturation the extreme, linear in between.
LONG MapAxis(int32_t position, const VJoyAxisProps& props);
