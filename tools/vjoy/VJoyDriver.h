#pragma once
#include <windows.h>

#include <cstdint>

#include "VJoySection.h"

// The writer side of the virtual controllers: creates the named section and
// changes what the test-double dinput8.dll reads. One driver per section;
// the section lives as long as some process holds it. After every write the
// driver sets the change event of each controller it concerns (all of them
// for the device count), which a reader that notifies waits on.
class VJoyDriver {
public:
    VJoyDriver() = default;
    ~VJoyDriver();
    VJoyDriver(const VJoyDriver&) = delete;
    VJoyDriver& operator=(const VJoyDriver&) = delete;

    // Creates (or takes over) the section and resets it: no devices, every
    // device centred and released, named "Orvane Virtual Pad <n>".
    bool Open();
    bool IsOpen() const { return view_ != nullptr; }

    // Devices seen by the next enumeration: 0..kVJoyMaxDevices.
    bool SetDeviceCount(int count);
    bool SetInfo(int device, const wchar_t* productName, uint16_t vendorId, uint16_t productId,
                 VJoyDeviceKind kind);
    // axis 0..7 (X, Y, Z, Rx, Ry, Rz, slider 0, slider 1), position -1000..1000.
    bool SetAxis(int device, int axis, int32_t position);
    // pov 0..3, hundredths of a degree or kVJoyPovCentred.
    bool SetPov(int device, int pov, uint32_t value);
    // button 1..32.
    bool SetButton(int device, int button, bool down);
    // Every axis centred, every hat centred, every button up.
    bool Centre(int device);
    // Drops a controller out (reads fail, it is unacquired, Acquire answers
    // "unplugged") or brings it back, still unacquired; its state stays.
    bool SetPlugged(int device, bool plugged);

    static constexpr uint16_t kDefaultVendorId = 0x1209;
    static constexpr uint16_t kDefaultProductId = 0x0F50;

private:
    // Runs `change` on the section between two sequence increments.
    // `device` -1: every controller.
    template <class Fn>
    bool Write(int device, Fn change);

    HANDLE mapping_ = nullptr;
    HANDLE changed_[kVJoyMaxDevices] = {};
    volatile VJoySectionData* view_ = nullptr;
};
