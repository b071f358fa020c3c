#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The one format shared by the engine and the games' pad proxy: four virtual
// pads and a heartbeat in a 164-byte named section, little-endian, every
// field naturally aligned so a reader never sees one torn.
constexpr wchar_t kPadMapName[] = L"__OrvaneMap__";
constexpr int kPadCount = 4;

struct PadSlot {
    uint8_t reserved0[3];
    uint8_t disabled;   // nonzero: the proxy serves the real pad of this index
    uint32_t packet;    // counts the write events that changed this slot
    int16_t thumbLX;    // -1000..1000, positive = right
    int16_t thumbLY;    // -1000..1000, positive = down
    int16_t reserved1;
    int16_t thumbRX;
    int16_t thumbRY;
    int16_t reserved2;
    int16_t triggerL;   // 0..1000
    int16_t triggerR;
    uint8_t hats[4];    // per hat: 1 up, 2 down, 4 left, 8 right
    uint32_t reserved3;
    uint32_t buttons;   // bit n = joystick button n + 1
    uint32_t reserved4;
};

struct PadMap {
    PadSlot slots[kPadCount];
    uint32_t heartbeat;  // +1 every 50 ms while the engine holds the section
};

static_assert(offsetof(PadSlot, reserved0) == 0, "PadSlot layout");
static_assert(offsetof(PadSlot, disabled) == 3, "PadSlot layout");
static_assert(offsetof(PadSlot, packet) == 4, "PadSlot layout");
static_assert(offsetof(PadSlot, thumbLX) == 8, "PadSlot layout");
static_assert(offsetof(PadSlot, thumbLY) == 10, "PadSlot layout");
static_assert(offsetof(PadSlot, reserved1) == 12, "PadSlot layout");
static_assert(offsetof(PadSlot, thumbRX) == 14, "PadSlot layout");
static_assert(offsetof(PadSlot, thumbRY) == 16, "PadSlot layout");
static_assert(offsetof(PadSlot, reserved2) == 18, "PadSlot layout");
static_assert(offsetof(PadSlot, triggerL) == 20, "PadSlot layout");
static_assert(offsetof(PadSlot, triggerR) == 22, "PadSlot layout");
static_assert(offsetof(PadSlot, hats) == 24, "PadSlot layout");
static_assert(offsetof(PadSlot, reserved3) == 28, "PadSlot layout");
static_assert(offsetof(PadSlot, buttons) == 32, "PadSlot layout");
static_assert(offsetof(PadSlot, reserved4) == 36, "PadSlot layout");
static_assert(sizeof(PadSlot) == 40, "PadSlot layout");
static_assert(offsetof(PadMap, slots) == 0, "PadMap layout");
static_assert(sizeof(PadSlot) * kPadCount == 160, "PadMap layout");
static_assert(offsetof(PadMap, heartbeat) == 160, "PadMap layout");
static_assert(sizeof(PadMap) == 164, "PadMap layout");
// The 32-bit engine writes what 32-bit and 64-bit proxies read: these hold
// in both builds, and the section stays free of pointers and padding.
static_assert(alignof(PadSlot) == 4 && alignof(PadMap) == 4, "PadMap alignment");
static_assert(std::is_trivially_copyable<PadMap>::value && std::is_standard_layout<PadMap>::value,
              "PadMap is plain bytes");

// Copies one slot out of the section field by field: another process writes
// it at any time, so every field is loaded exactly once, as one aligned load.
// Stores into `to` field for field as well, leaving its reserved bytes as
// they are: a reader that then takes the fields one by one gets each from the
// store of the same width (a wider copy of the narrow stores would stall).
inline void ReadSlotInto(const volatile PadSlot& from, PadSlot& to) {
    to.disabled = from.disabled;
    to.packet = from.packet;
    to.thumbLX = from.thumbLX;
    to.thumbLY = from.thumbLY;
    to.thumbRX = from.thumbRX;
    to.thumbRY = from.thumbRY;
    to.triggerL = from.triggerL;
    to.triggerR = from.triggerR;
    uint32_t hats = *reinterpret_cast<const volatile uint32_t*>(from.hats);
    for (int k = 0; k < 4; ++k) to.hats[k] = static_cast<uint8_t>(hats >> (8 * k));
    to.buttons = from.buttons;
}

inline PadSlot ReadSlot(const volatile PadSlot& from) {
    PadSlot to{};
    ReadSlotInto(from, to);
    return to;
}
