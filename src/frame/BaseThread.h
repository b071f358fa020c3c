#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "frame/BaseLocker.h"
#include "frame/UniqueHandle.h"

// Worker that sleeps on an auto-reset wake event with a fixed wake period and
// calls OnEvent when woken, OnPeriod when the period passed without a wake-up.
// A worker with nothing to do may wait without a period (see NextWaitMs).
class BaseThread {
public:
    static constexpr uint32_t kNoTimeout = 0xFFFFFFFFu;

    BaseThread();
    virtual ~BaseThread();
    BaseThread(const BaseThread&) = delete;
    BaseThread& operator=(const BaseThread&) = delete;

    // Only called on a stopped thread; true when the worker runs.
    bool Start(uint32_t periodMs);
    // Several wake-ups before the worker waits again count as one.
    void Wake();
    // Waits up to timeoutMs (kNoTimeout: no limit) for the worker to end,
    // then terminates it with exit code 1. False when it had to terminate.
    bool Stop(uint32_t timeoutMs);

    bool IsRunning() const { return running_; }
    uint32_t PeriodMs() const { return periodMs_; }
    // Guards `running` and the start handshake; owners such as the message
    // window also guard a flag of their own with it.
    BaseLocker& StateLock() { return lock_; }

    // Set by the library entry point while it detaches under the loader lock.
    // A worker cannot end its thread then (thread exit needs that lock), so
    // Stop parks it in an alertable wait and queues ExitThread to it: the
    // thread finishes in the system's code once the loader lock is free,
    // never returning into a module that is being unmapped.
    static void SetLoaderDetach(bool on) { loaderDetach_ = on; }

protected:
    virtual void OnEvent() = 0;
    virtual void OnPeriod() = 0;
    virtual void OnNotify(uint32_t) {}
    // The worker's wait for its wake event; a worker that must also pump
    // messages (a window-event hook) replaces it. Returns WAIT_OBJECT_0 for
    // a wake-up, WAIT_TIMEOUT when the period passed.
    virtual DWORD WaitForWake(HANDLE wake, DWORD timeoutMs) { return WaitForSingleObject(wake, timeoutMs); }
    // Asked before every wait: how long the next one may last. kNoTimeout
    // sleeps until a wake-up; a producer that gives the worker work must then
    // wake it after storing that work (the event stays set until the wait).
    virtual uint32_t NextWaitMs() { return periodMs_; }
    // Run on the worker's own thread before its first wait and after its
    // last handler, for what must belong to that thread.
    virtual void OnWorkerStart() {}
    virtual void OnWorkerEnd() {}

private:
    static unsigned __stdcall ThreadMain(void* arg);
    bool WaitForEnd(uint32_t timeoutMs);
    void ParkForLoader(uint32_t timeoutMs);
    void Clear();

    BaseLocker lock_;  // guards running_, begun_ and the park fields
    std::atomic<bool> running_{false};
    uint32_t periodMs_ = 0;
    UniqueHandle wakeEvent_;
    UniqueHandle threadHandle_;

    // Loader-detach shutdown (see SetLoaderDetach).
    bool begun_ = false;        // the worker has entered ThreadMain
    bool park_ = false;         // the worker must park instead of returning
    UniqueHandle parkedEvent_;  // signalled by the worker as it parks
    static std::atomic<bool> loaderDetach_;
};
