/*
 * Changes the shared section on behalf of a test and wakes the readers concerned. Each setter
 * checks its arguments and hands a small function to Write, which brackets it with two increments
 * of the sequence and then signals the change events. Open has to succeed first, since Write fails
 * without a view; it runs its own reset through Write as well.
 */
#include "VJoyDriver.h"

#include <cstdio>
#include <cstring>

VJoyDriver::~VJoyDriver() {
    if (view_) UnmapViewOfFile(const_cast<VJoySectionData*>(view_));
    if (mapping_) CloseHandle(mapping_);
    for (HANDLE h : changed_)
        if (h) CloseHandle(h);
}

template <class Fn>
bool VJoyDriver::Write(int device, Fn change) {
    if (!view_) return false;
    VJoySectionData* data = const_cast<VJoySectionData*>(view_);
    InterlockedIncrement(reinterpret_cast<volatile LONG*>(&view_->sequence));  // odd: under way
    change(*data);
    // Keeps the changed data ahead of the increment that marks the section complete. A sequence of
    // 4 is 5 during the change and 6 after it.
    MemoryBarrier();
    InterlockedIncrement(reinterpret_cast<volatile LONG*>(&view_->sequence));
    // After the write is complete, so a woken reader reads it.
    for (int i = 0; i < kVJoyMaxDevices; ++i)
        if (changed_[i] && (device < 0 || device == i)) SetEvent(changed_[i]);
    return true;
}

bool VJoyDriver::Open() {
    // A second call succeeds without resetting anything.
    if (view_) return true;
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(VJoySectionData),
                                  kVJoySectionName);
    if (!mapping_) return false;
    view_ = static_cast<volatile VJoySectionData*>(
        MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(VJoySectionData)));
    if (!view_) {
        CloseHandle(mapping_);
        // Forgotten here so that the destructor does not close it again and a later Open starts
        // afresh.
        mapping_ = nullptr;
        return false;
    }
    for (int i = 0; i < kVJoyMaxDevices; ++i) {
        wchar_t name[kVJoyChangeEventNameLength];
        VJoyChangeEventName(i, name);
        // Opens the event when a reader created it first. Without one the
        // controllers still work, unannounced.
        changed_[i] = CreateEventW(nullptr, FALSE, FALSE, name);
    }
    return Write(-1, [](VJoySectionData& d) {
        // The sequence is odd at this point and has to survive the memset. From 7 the closing
        // increment gives 8; from a cleared 0 it would give 1, and the section would look forever
        // under way.
        uint32_t sequence = d.sequence;
        std::memset(static_cast<void*>(&d), 0, sizeof d);
        d.sequence = sequence;
        d.magic = kVJoyMagic;
        d.version = kVJoyVersion;
        for (int i = 0; i < kVJoyMaxDevices; ++i) {
            swprintf(d.info[i].productName, kVJoyNameLength, L"Orvane Virtual Pad %d", i + 1);
            d.info[i].vendorId = kDefaultVendorId;
            d.info[i].productId = static_cast<uint16_t>(kDefaultProductId + i);
            d.info[i].kind = kVJoyGamepad;
            // Zero is a real hat direction, so clearing is not enough here, while for axes and
            // buttons it already means centred and released.
            for (uint32_t& pov : d.state[i].povs) pov = kVJoyPovCentred;
        }
    });
}

bool VJoyDriver::SetDeviceCount(int count) {
    if (count < 0 || count > kVJoyMaxDevices) return false;
    return Write(-1, [count](VJoySectionData& d) { d.deviceCount = static_cast<uint32_t>(count); });
}

bool VJoyDriver::SetInfo(int device, const wchar_t* productName, uint16_t vendorId, uint16_t productId,
                         VJoyDeviceKind kind) {
    if (device < 0 || device >= kVJoyMaxDevices || !productName) return false;
    return Write(device, [&](VJoySectionData& d) {
        VJoyPadInfo& info = d.info[device];
        std::memset(info.productName, 0, sizeof info.productName);
        // Stops one short of the array, so the last zero from the memset stays as terminator and a
        // longer name is cut.
        wcsncpy(info.productName, productName, kVJoyNameLength - 1);
        info.vendorId = vendorId;
        info.productId = productId;
        info.kind = kind;
    });
}

bool VJoyDriver::SetAxis(int device, int axis, int32_t position) {
    if (device < 0 || device >= kVJoyMaxDevices || axis < 0 || axis >= kVJoyAxisCount) return false;
    if (position < kVJoyAxisMin || position > kVJoyAxisMax) return false;
    return Write(device, [=](VJoySectionData& d) { d.state[device].axes[axis] = position; });
}

bool VJoyDriver::SetPov(int device, int pov, uint32_t value) {
    if (device < 0 || device >= kVJoyMaxDevices || pov < 0 || pov >= kVJoyPovCount) return false;
    // The highest direction is 35999, as a full turn of 36000 would be 0 again.
    if (value != kVJoyPovCentred && value >= 36000) return false;
    return Write(device, [=](VJoySectionData& d) { d.state[device].povs[pov] = value; });
}

bool VJoyDriver::SetButton(int device, int button, bool down) {
    if (device < 0 || device >= kVJoyMaxDevices || button < 1 || button > kVJoyButtonCount) return false;
    // Buttons count from 1 but are stored from 0, so button 1 is entry 0.
    return Write(device, [=](VJoySectionData& d) { d.state[device].buttons[button - 1] = down ? 0x80 : 0; });
}

bool VJoyDriver::SetPlugged(int device, bool plugged) {
    if (device < 0 || device >= kVJoyMaxDevices) return false;
    return Write(device, [=](VJoySectionData& d) {
        // One bit per controller: device 2 has the value 4.
        const uint32_t bit = 1u << device;
        d.unpluggedMask = plugged ? (d.unpluggedMask & ~bit) : (d.unpluggedMask | bit);
    });
}

bool VJoyDriver::Centre(int device) {
    if (device < 0 || device >= kVJoyMaxDevices) return false;
    return Write(device, [=](VJoySectionData& d) {
        VJoyPadState& s = d.state[device];
        std::memset(&s, 0, sizeof s);
        for (uint32_t& pov : s.povs) pov = kVJoyPovCentred;
    });
}
