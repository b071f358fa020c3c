#pragma once
#include <windows.h>

#include <cstdint>

// Whether a plug-and-play device identifier names an XInput pad whose
// vendor and product are those of a DirectInput product GUID: XInput pads
// carry "IG_" in their identifier, and DirectInput packs the product id
// and vendor id into the GUID's first field (PID * 65536 + VID).
bool DeviceIdMatches(const wchar_t* deviceId, uint32_t productData1);

// Scans the WMI "Win32_PNPEntity" instances for an XInput pad of this
// product. Slow (a full scan); any failure answers false.
bool IsXInputDevice(const GUID& product);
