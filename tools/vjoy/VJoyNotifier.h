#pragma once
#include <windows.h>

#include <memory>

// Forwards the driver's change event of one virtual controller to the event
// an application gave SetEventNotification, from a small waiter thread.
//
// Stop does not wait for the thread's end, only for its word that it will
// touch nothing of this object or the application's event again: it may run
// under the loader lock (a host unloading the engine while it runs), where
// no thread can end. Start returns once the thread runs, so Stop never
// waits for a thread that still needs the loader lock to begin. The thread
// holds a reference to this module and drops it as it exits, so the module
// outlives it.
class VJoyNotifier {
public:
    VJoyNotifier();
    ~VJoyNotifier();
    VJoyNotifier(const VJoyNotifier&) = delete;
    VJoyNotifier& operator=(const VJoyNotifier&) = delete;

    bool Start(int index, HANDLE target);
    // Idempotent.
    void Stop();
    bool Running() const { return thread_ != nullptr; }

private:
    struct Shared;
    static DWORD WINAPI Run(void* shared);

    std::unique_ptr<Shared> shared_;  // lent to the thread until it has left
    HANDLE thread_ = nullptr;
};
