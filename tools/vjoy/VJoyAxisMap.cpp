/*
 * Turns a raw position into the application's value by working on the distance from the centre and
 * applying the sign only at the end.
 */
#include "VJoyAxisMap.h"

#include <algorithm>
#include <cmath>

#include "VJoySection.h"

LONG MapAxis(int32_t position, const VJoyAxisProps& props) {
    double f = std::clamp<int32_t>(position, kVJoyAxisMin, kVJoyAxisMax) / double(kVJoyAxisMax);
    double magnitude = std::fabs(f);
    double dead = props.deadZone / 10000.0;
    double saturation = props.saturation / 10000.0;
    double g;
    if (magnitude <= dead) g = 0.0;
    else if (magnitude >= saturation || saturation <= dead) g = 1.0;
    else g = (magnitude - dead) / (saturation - dead);
    double centre = (double(props.min) + double(props.max)) / 2.0;
    double half = (double(props.max) - double(props.min)) / 2.0;
    // Rounded half away from the centre, so symmetric ranges stay symmetric.
    double offset = std::floor(g * half + 0.5);
    double value = f < 0 ? centre - offset : centre + offset;
    if (f == 0) value = centre;
    long rounded = std::lround(value);
    // With 0..65535 the half is 32767.5, so full deflection gives 65535.5, rounds to 65536 and
    // needs the clamp to land on 65535.
    return static_cast<LONG>(std::clamp<long>(rounded, props.min, props.max));
}
