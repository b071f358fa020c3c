// The poll's arithmetic on the values hosts and devices can hand it: any
// dead zone, saturation, multiplier, scale and ramp a host passes, any raw
// reading. Results stay in their documented ranges, and the sanitizers
// catch an overflow on the way.
#include <cmath>
#include <cstdlib>

#include "FuzzCheck.h"
#include "input/Normalise.h"

namespace {
const int32_t kFullScales[] = {255, 32767, 1000};

int32_t AnyInt(FuzzRng& rng) {
    switch (rng() % 6) {
    case 0: return INT32_MIN + static_cast<int32_t>(rng() % 4);
    case 1: return INT32_MAX - static_cast<int32_t>(rng() % 4);
    case 2: return static_cast<int32_t>(rng() % 2001) - 1000;
    case 3: return static_cast<int32_t>(rng() % 301) - 100;
    default: return static_cast<int32_t>(RandomWord(rng));
    }
}

int64_t Magnitude(int32_t v) { return std::llabs(int64_t{v}); }

void CheckNormalise(FuzzRng& rng) {
    const int32_t range = kFullScales[rng() % 3];
    const int32_t dz = AnyInt(rng), sat = AnyInt(rng);
    const int32_t v = rng() % 2 ? AnyInt(rng) : static_cast<int32_t>(rng() % (2 * range + 3)) - range - 1;
    const int32_t n = Normalise(v, range, dz, sat);
    if (dz < 0 || sat < 0) {
        FUZZ_EXPECT(n == v, "normalise: a negative setting passes the value", v);
        return;
    }
    FUZZ_EXPECT(n >= -1000 && n <= 1000, "normalise: -1000..1000", v);
    FUZZ_EXPECT(n == 0 || (n < 0) == (v < 0), "normalise: keeps the sign", v);
    // Further out never reads less.
    const int32_t w = v < 0 ? (v == INT32_MIN ? v : v - 1) : (v == INT32_MAX ? v : v + 1);
    FUZZ_EXPECT(Magnitude(Normalise(w, range, dz, sat)) >= Magnitude(n), "normalise: monotone", v);
}

void CheckRamp(FuzzRng& rng) {
    const int32_t start = AnyInt(rng), time = AnyInt(rng);
    const uint32_t elapsed = RandomWord(rng);
    const RampStep r = MakeRampStep(start, time, elapsed);
    FUZZ_EXPECT(r.start >= 0 && r.start <= 1000 && r.step >= 0 && r.step <= 1000, "ramp: start and step 0..1000",
                static_cast<uint32_t>(start));
    // Percent of full: a start of 100 or more, or a negative one, is full.
    const int32_t expected = start < 0 || start >= 100 ? 1000 : 10 * start;
    FUZZ_EXPECT(r.start == expected, "ramp: start from percent", static_cast<uint32_t>(start));
    int32_t value = 0;
    for (int poll = 0; poll < 3; ++poll) {
        const int32_t next = Ramp(true, value, r);
        FUZZ_EXPECT(next >= 1 && next <= 1000 && next >= value, "ramp: climbs within 1..1000", next);
        value = next;
    }
    FUZZ_EXPECT(Ramp(false, value, r) == 0, "ramp: a release is 0", value);
}

void CheckVectors(FuzzRng& rng) {
    const uint32_t pov = rng() % 2 ? RandomWord(rng) : 4500u * static_cast<uint32_t>(rng() % 9);
    const uint8_t dirs = HatDirections(pov);
    FUZZ_EXPECT(dirs <= 15 && (dirs & 3) != 3 && (dirs & 12) != 12, "hat: no opposite directions", pov);
    FUZZ_EXPECT((dirs != 0) == (pov % 4500 == 0 && pov < 36000), "hat: only the eight angles", pov);

    // Normalised readings, rotated by any angle, limited, measured.
    int32_t x = static_cast<int32_t>(rng() % 2001) - 1000, y = static_cast<int32_t>(rng() % 2001) - 1000;
    const double theta = static_cast<double>(AnyInt(rng) % 360) * 3.14159265358979323846 / 180.0;
    const double cs[2] = {std::cos(theta), std::sin(theta)};
    const double before = std::hypot(x, y);
    Rotate(cs, x, y);
    FUZZ_EXPECT(std::fabs(std::hypot(x, y) - before) <= 1.5, "rotate: keeps the length", static_cast<uint32_t>(x));
    LimitLength(x, y);
    const int32_t length = VectorLength(x, y);
    FUZZ_EXPECT(length >= 0 && length <= 1001, "vector: limited length", static_cast<uint32_t>(length));
    const int32_t angle = VectorAngle(x, y);
    FUZZ_EXPECT(angle >= -1800 && angle <= 1800, "vector: angle in tenths", static_cast<uint32_t>(angle));
    const int32_t px = static_cast<int32_t>(rng() % 2001) - 1000, py = static_cast<int32_t>(rng() % 2001) - 1000;
    const uint32_t elapsed = 1 + static_cast<uint32_t>(rng() % 100);
    FUZZ_EXPECT(VectorSpeed(x, y, px, py, elapsed) >= 0, "vector: speed", elapsed);

    // A raw pair as far out as a reading passed through unnormalised (a
    // negative dead zone) and rotated can be, limited onto the circle.
    int32_t ax = static_cast<int32_t>(rng() % 93000) - 46500, ay = static_cast<int32_t>(rng() % 93000) - 46500;
    LimitLength(ax, ay);
    FUZZ_EXPECT(std::hypot(ax, ay) <= 1001.0, "limit: onto the circle", static_cast<uint32_t>(ax));
}

void CheckScale(FuzzRng& rng) {
    // The poll's factor: a profile's multiplier times a controller's scale,
    // both any 32-bit value a host passes.
    const int64_t factor = int64_t{AnyInt(rng)} * AnyInt(rng);
    const int32_t value = rng() % 2 ? static_cast<int32_t>(rng() % 2829) - 1414 : AnyInt(rng);
    const __int128 exact = static_cast<__int128>(factor) * value / 10000;
    const __int128 clamped = exact > INT32_MAX ? INT32_MAX : exact < INT32_MIN ? INT32_MIN : exact;
    FUZZ_EXPECT(ScaleBy(factor, value) == static_cast<int32_t>(clamped), "scale: product / 10000, saturated",
                static_cast<uint64_t>(factor));
    const int32_t c = Clamp1000(ScaleBy(factor, value));
    FUZZ_EXPECT(c >= -1000 && c <= 1000, "clamp: -1000..1000", static_cast<uint32_t>(c));
}
}  // namespace

void FuzzNormaliseRound(FuzzRng& rng) {
    CheckNormalise(rng);
    CheckRamp(rng);
    CheckVectors(rng);
    CheckScale(rng);
}
