#pragma once
// The statically linked pthread runtime keeps a record for every thread that
// calls into it, holding a duplicate of the thread's handle and an event. The
// C++ runtime's start-up makes one for the loading thread: registering this
// library's unwind tables takes a once-lock. The runtime frees a record only
// when its thread ends, through its per-thread detach callback, so a thread
// that loads and frees the library again and again keeps two handles from
// every load. Handing the current thread's record to that callback, as if
// the thread were ending, frees them; the runtime makes a fresh record if the
// thread calls into it later.
#include <windows.h>

// The runtime's per-thread callback, in the image's TLS callback table.
extern "C" const PIMAGE_TLS_CALLBACK __xl_f;

// Only for a thread the runtime did not start (a host's or a game's thread):
// for one it started, the record is that thread's own state.
inline void ReleaseRuntimeThreadRecord(HINSTANCE module) {
    if (__xl_f) __xl_f(module, DLL_THREAD_DETACH, nullptr);
}
