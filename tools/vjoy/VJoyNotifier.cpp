#include "VJoyNotifier.h"

#include <initializer_list>
#include <memory>

#include "VJoySection.h"

// What the waiter thread uses, owned by the notifier. The thread reads it
// until it sets `left`.
struct VJoyNotifier::Shared {
    HANDLE change = nullptr;  // the driver's named event for this controller
    HANDLE stop = nullptr;    // manual reset
    HANDLE running = nullptr; // manual reset: the thread runs (past its DLL attach)
    HANDLE left = nullptr;    // manual reset: the thread is done with all of this
    HANDLE target = nullptr;  // the application's, not owned
    HMODULE module = nullptr;

    ~Shared() {
        for (HANDLE h : {change, stop, running, left})
            if (h) CloseHandle(h);
    }
};

VJoyNotifier::VJoyNotifier() = default;
VJoyNotifier::~VJoyNotifier() { Stop(); }

bool VJoyNotifier::Start(int index, HANDLE target) {
    Stop();
    wchar_t name[kVJoyChangeEventNameLength];
    VJoyChangeEventName(index, name);
    auto shared = std::make_unique<Shared>();
    shared->target = target;
    shared->change = CreateEventW(nullptr, FALSE, FALSE, name);  // or opens the driver's
    shared->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    shared->running = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    shared->left = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!shared->change || !shared->stop || !shared->running || !shared->left) return false;
    // A write before this call (none read it) is no change to announce; the
    // application reads the state once it acquires.
    WaitForSingleObject(shared->change, 0);
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&VJoyNotifier::Run),
                            &shared->module))
        return false;
    HANDLE thread = CreateThread(nullptr, 64 * 1024, &VJoyNotifier::Run, shared.get(), 0, nullptr);
    if (!thread) {
        FreeLibrary(shared->module);
        return false;
    }
    // A thread that has not run yet needs the loader lock for its attach
    // before it could answer Stop; once it runs, Stop never waits on that.
    WaitForSingleObject(shared->running, INFINITE);
    thread_ = thread;
    shared_ = std::move(shared);
    return true;
}

void VJoyNotifier::Stop() {
    if (!thread_) return;
    SetEvent(shared_->stop);
    WaitForSingleObject(shared_->left, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
    shared_.reset();
}

DWORD WINAPI VJoyNotifier::Run(void* p) {
    auto* shared = static_cast<Shared*>(p);
    const HMODULE module = shared->module;
    const HANDLE waits[2] = {shared->stop, shared->change};
    SetEvent(shared->running);
    while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) SetEvent(shared->target);
    SetEvent(shared->left);
    // `shared` may be gone from here on.
    FreeLibraryAndExitThread(module, 0);
    return 0;
}
