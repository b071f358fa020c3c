#include <windows.h>

#include "dll/Library.h"
#include "frame/RuntimeThreadRecord.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH: {
        const bool attached = LibraryAttach();
        // The host's loading thread outlives this library.
        ReleaseRuntimeThreadRecord(module);
        return attached ? TRUE : FALSE;
    }
    case DLL_PROCESS_DETACH:
        // A non-null `reserved` means the process is terminating.
        LibraryDetach(reserved != nullptr);
        if (reserved == nullptr) ReleaseRuntimeThreadRecord(module);
        return TRUE;
    default:
        return TRUE;
    }
}
