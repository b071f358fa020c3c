#include <windows.h>

#include "frame/Library.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return LibraryAttach() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        // A non-null `reserved` means the process is terminating.
        LibraryDetach(reserved != nullptr);
        return TRUE;
    default:
        return TRUE;
    }
}
