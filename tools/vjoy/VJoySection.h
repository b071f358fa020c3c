#pragma once
// The virtual controllers' state as a driver process publishes it and the
// test-double dinput8.dll reads it: one named section, written by one
// process, guarded by a sequence counter (odd while a write is under way).
#include <windows.h>

#include <cstddef>
#include <cstdint>

constexpr wchar_t kVJoySectionName[] = L"OrvaneVirtualJoy";
constexpr uint32_t kVJoyMagic = 0x594F4A56;  // "VJOY"
constexpr uint32_t kVJoyVersion = 2;
constexpr int kVJoyMaxDevices = 4;
constexpr int kVJoyAxisCount = 8;  // X, Y, Z, Rx, Ry, Rz, slider 0, slider 1
constexpr int kVJoyPovCount = 4;
constexpr int kVJoyButtonCount = 32;
// Axis positions are physical: -1000 full left (or up), 0 centre, 1000 full
// right (or down). The DLL maps them into the range the application asked for.
constexpr int32_t kVJoyAxisMin = -1000;
constexpr int32_t kVJoyAxisMax = 1000;
constexpr uint32_t kVJoyPovCentred = 0xFFFFFFFFu;
constexpr int kVJoyNameLength = 64;
constexpr int kVJoyChangeEventNameLength = 64;

enum VJoyDeviceKind : uint32_t { kVJoyGamepad = 0, kVJoyJoystick = 1 };

struct VJoyPadState {
    int32_t axes[kVJoyAxisCount];
    uint32_t povs[kVJoyPovCount];  // hundredths of a degree, or kVJoyPovCentred
    uint8_t buttons[kVJoyButtonCount];  // 0x80 pressed, 0 released
};

struct VJoyPadInfo {
    wchar_t productName[kVJoyNameLength];
    uint16_t vendorId;
    uint16_t productId;
    uint32_t kind;  // VJoyDeviceKind
};

struct VJoySectionData {
    uint32_t magic;
    uint32_t version;
    uint32_t sequence;  // odd while the writer changes anything below
    uint32_t deviceCount;  // 0..kVJoyMaxDevices, taken at each enumeration
    VJoyPadInfo info[kVJoyMaxDevices];
    VJoyPadState state[kVJoyMaxDevices];
    // Bit n: controller n has dropped out (a wireless pad out of range, a
    // loose cable) although it still counts among the devices.
    uint32_t unpluggedMask;
};

static_assert(sizeof(VJoyPadState) == 80, "VJoyPadState layout");
static_assert(sizeof(VJoyPadInfo) == 136, "VJoyPadInfo layout");
static_assert(offsetof(VJoySectionData, info) == 16, "VJoySectionData layout");

// Controller `index` answers: enumerated and not dropped out.
inline bool VJoyPresent(const VJoySectionData& data, uint32_t index) {
    return index < data.deviceCount && !(data.unpluggedMask & (1u << index));
}

// A consistent copy of the section's contents; false when the writer kept
// changing it or the section is not a version this reader knows.
inline bool ReadVJoySection(const volatile VJoySectionData* section, VJoySectionData& out) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        uint32_t before = section->sequence;
        MemoryBarrier();
        if (before & 1u) {
            YieldProcessor();
            continue;
        }
        const volatile unsigned char* from = reinterpret_cast<const volatile unsigned char*>(section);
        unsigned char* to = reinterpret_cast<unsigned char*>(&out);
        for (size_t i = 0; i < sizeof(VJoySectionData); ++i) to[i] = from[i];
        MemoryBarrier();
        if (section->sequence != before) continue;
        if (out.magic != kVJoyMagic || out.version != kVJoyVersion) return false;
        if (out.deviceCount > kVJoyMaxDevices) out.deviceCount = kVJoyMaxDevices;
        return true;
    }
    return false;
}

// The auto-reset event the driver sets after every write that concerns
// controller `index`: the section's name, ".Changed.", the index.
inline void VJoyChangeEventName(int index, wchar_t (&name)[kVJoyChangeEventNameLength]) {
    static_assert(sizeof(kVJoySectionName) / sizeof(wchar_t) + 12 < kVJoyChangeEventNameLength, "name length");
    const wchar_t suffix[] = L".Changed.";
    int n = 0;
    for (const wchar_t* c = kVJoySectionName; *c; ++c) name[n++] = *c;
    for (const wchar_t* c = suffix; *c; ++c) name[n++] = *c;
    name[n++] = static_cast<wchar_t>(L'0' + index % 10);
    name[n] = L'\0';
}
