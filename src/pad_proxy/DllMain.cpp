#include <windows.h>

#include "frame/RuntimeThreadRecord.h"
#include "pad_proxy/PadLibrary.h"

namespace {
// Trivially constructed: nothing here needs the loader before attach.
PadProxy g_proxy;
}  // namespace

PadProxy& ThePadProxy() { return g_proxy; }

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        // A game whose XInput cannot be found cannot be served at all.
        if (!g_proxy.Attach(module)) ExitProcess(0);
        // The game's loading thread outlives this library.
        ReleaseRuntimeThreadRecord(module);
        return TRUE;
    case DLL_PROCESS_DETACH:
        // A non-null `reserved` means the process is terminating.
        g_proxy.Detach(reserved != nullptr);
        if (reserved == nullptr) ReleaseRuntimeThreadRecord(module);
        return TRUE;
    default:
        return TRUE;
    }
}
