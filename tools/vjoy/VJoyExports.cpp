// The one export of the test-double dinput8.dll.
#include <cstring>
#include <new>

#include "VJoyInput.h"

// The arguments are checked before anything is created, and *out is cleared early, so a refused
// call leaves it null. On success the caller owns the first reference.
extern "C" HRESULT WINAPI DirectInput8Create(HINSTANCE, DWORD version, REFIID riid, LPVOID* out, LPUNKNOWN outer) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (version < 0x0800) return DIERR_OLDDIRECTINPUTVERSION;
    if (version > 0x0800) return DIERR_BETADIRECTINPUTVERSION;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (std::memcmp(&riid, &IID_IDirectInput8W, sizeof(GUID)) != 0) return E_NOINTERFACE;
    VJoyInput* input = nullptr;
    // Nothing may be thrown across the export.
    try {
        // The constructor allocates the shared source as well, so a non-throwing new alone would
        // not be enough.
        input = new VJoyInput();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *out = static_cast<IDirectInput8W*>(input);
    return DI_OK;
}
