#include "frame/BaseThread.h"

#include <mmsystem.h>
#include <process.h>

#include "frame/ElapsedMs.h"

std::atomic<bool> BaseThread::loaderDetach_{false};

namespace {
constexpr unsigned kStackSize = 0x100000;  // 1 MiB
constexpr DWORD kLoaderParkLimitMs = 5000;  // a detach never waits longer per worker
constexpr DWORD kTerminateWaitMs = 2000;

// The system calls a parked worker ends in, looked up once, by every worker
// as it starts: a lookup takes the loader lock, which the detaching thread
// holds while the worker parks.
struct ParkCalls {
    void* setEvent = nullptr;
    void* sleepEx = nullptr;
    void* exitThread = nullptr;
    void* closeHandle = nullptr;
};
const ParkCalls& Park() {
    static const ParkCalls calls = [] {
        ParkCalls c;
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        c.setEvent = reinterpret_cast<void*>(GetProcAddress(kernel, "SetEvent"));
        c.sleepEx = reinterpret_cast<void*>(GetProcAddress(kernel, "SleepEx"));
        c.exitThread = reinterpret_cast<void*>(GetProcAddress(kernel, "ExitThread"));
        c.closeHandle = reinterpret_cast<void*>(GetProcAddress(kernel, "CloseHandle"));
        return c;
    }();
    return calls;
}

// A parked worker tells the detaching thread so and from then on runs no
// code of this module, which is unmapped as soon as that thread returns:
// it waits, alertably and for good, in the system until the queued
// ExitThread ends it there.
[[noreturn]] void SignalParkedAndWaitForExit(HANDLE parked) {
#if defined(__i386__)
    // A wait that signals first cannot be trusted to stay in the system:
    // under Wine the signal-and-wait came back failing (access denied) after
    // the detaching thread had closed its handles, into an unmapped module.
    // So SetEvent returns straight into SleepEx, and should SleepEx ever
    // return it returns into ExitThread: no instruction of ours runs after
    // the signal.
    const ParkCalls& c = Park();
    if (c.setEvent && c.sleepEx && c.exitThread) {
        // The stack as the three calls find it, read from the top: SetEvent's
        // return (SleepEx) and argument, SleepEx's return (ExitThread) and
        // two arguments, ExitThread's return (never used) and argument.
        __asm__ volatile(
            "pushl $0\n\t"
            "pushl $0\n\t"
            "pushl $1\n\t"
            "pushl $-1\n\t"
            "pushl %2\n\t"
            "pushl %0\n\t"
            "pushl %1\n\t"
            "jmp *%3\n\t"
            :
            : "r"(parked), "r"(c.sleepEx), "r"(c.exitThread), "r"(c.setEvent)
            : "memory");
        __builtin_unreachable();
    }
#endif
    // Signal and enter the alertable wait in one step: the queued ExitThread
    // runs inside this wait, so the thread never comes back. Wine issues an
    // interrupted wait again, signal and all, so both handles must outlive
    // it: the wait is on this thread itself, which no one can close, and the
    // detaching thread leaves the event to a queued CloseHandle that runs
    // here, in the system, right before the ExitThread.
    SignalObjectAndWait(parked, GetCurrentThread(), INFINITE, TRUE);
    // Never fall through into a return to the module: should the wait end
    // otherwise (another APC, handles gone), wait again.
    for (;;) SleepEx(INFINITE, TRUE);
}
}  // namespace

BaseThread::BaseThread() = default;

BaseThread::~BaseThread() { Stop(kNoTimeout); }

bool BaseThread::Start(uint32_t periodMs) {
    wakeEvent_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!wakeEvent_) return false;
    periodMs_ = periodMs;

    lock_.Lock();
    begun_ = false;
    park_ = false;
    uintptr_t h = _beginthreadex(nullptr, kStackSize, &BaseThread::ThreadMain, this, 0, nullptr);
    threadHandle_.Reset(reinterpret_cast<HANDLE>(h));
    if (threadHandle_ && SetThreadPriority(threadHandle_.Get(), THREAD_PRIORITY_NORMAL)) {
        running_ = true;
        lock_.Unlock();
        return true;
    }
    lock_.Unlock();
    // A worker that was created finds running_ false and ends by itself.
    Clear();
    return false;
}

void BaseThread::Wake() {
    if (wakeEvent_) SetEvent(wakeEvent_.Get());
}

bool BaseThread::Stop(uint32_t timeoutMs) {
    bool ended = true;
    if (running_) {
        if (loaderDetach_) {
            ParkForLoader(timeoutMs);
        } else {
            lock_.Lock();
            running_ = false;
            SetEvent(wakeEvent_.Get());
            lock_.Unlock();
            ended = WaitForEnd(timeoutMs);
        }
    }
    Clear();
    return ended;
}

bool BaseThread::WaitForEnd(uint32_t timeoutMs) {
    if (!threadHandle_) return true;
    DWORD start = timeGetTime();
    for (;;) {
        if (timeoutMs != kNoTimeout && ElapsedMs(timeGetTime(), start) > timeoutMs) {
            TerminateThread(threadHandle_.Get(), 1);
            return false;
        }
        if (WaitForSingleObject(threadHandle_.Get(), 1000) == WAIT_OBJECT_0) return true;
    }
}

void BaseThread::ParkForLoader(uint32_t timeoutMs) {
    lock_.Lock();
    running_ = false;
    bool begun = begun_;
    if (begun) {
        parkedEvent_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        park_ = static_cast<bool>(parkedEvent_);
    }
    SetEvent(wakeEvent_.Get());
    lock_.Unlock();
    if (!threadHandle_) return;

    // A worker that never entered ThreadMain is still held by the loader (its
    // thread start needs the lock we are under): it has run none of our code.
    bool parked = false;
    if (begun && park_) {
        DWORD limit = timeoutMs < kLoaderParkLimitMs ? timeoutMs : kLoaderParkLimitMs;
        parked = WaitForSingleObject(parkedEvent_.Get(), limit) == WAIT_OBJECT_0;
    }
    if (parked) {
        // CloseHandle and ExitThread resolved in the system module, not
        // through our import thunks: the lookup every worker made as it
        // started. The worker's wait may signal the event again, so the
        // worker closes it, inside its wait, as it ends. Both calls are
        // queued while the worker is held, so its wait runs them one after
        // the other and never comes back in between.
        auto closeHandle = reinterpret_cast<PAPCFUNC>(Park().closeHandle);
        auto exitThread = reinterpret_cast<PAPCFUNC>(Park().exitThread);
        HANDLE thread = threadHandle_.Get();
        if (closeHandle && exitThread && SuspendThread(thread) != static_cast<DWORD>(-1)) {
            HANDLE event = parkedEvent_.Get();
            if (QueueUserAPC(closeHandle, thread, reinterpret_cast<ULONG_PTR>(event))) (void)parkedEvent_.Release();
            const bool queued = QueueUserAPC(exitThread, thread, 0) != 0;
            ResumeThread(thread);
            if (queued) return;
        }
    }
    // Termination can complete after the call returns (it does under Wine),
    // and a thread still on its way into ThreadMain would then run code of a
    // module about to be unmapped. A killed thread needs no loader lock to
    // end, so waiting for it here is safe.
    TerminateThread(threadHandle_.Get(), 1);
    WaitForSingleObject(threadHandle_.Get(), kTerminateWaitMs);
}

void BaseThread::Clear() {
    wakeEvent_.Reset();
    threadHandle_.Reset();
    parkedEvent_.Reset();
    running_ = false;
}

unsigned __stdcall BaseThread::ThreadMain(void* arg) {
    auto* self = static_cast<BaseThread*>(arg);
    Park();
    self->lock_.Lock();
    self->begun_ = true;
    const bool working = self->running_;
    if (working) {
        self->lock_.Unlock();
        self->OnWorkerStart();
        self->lock_.Lock();
    }
    while (self->running_) {
        self->lock_.Unlock();
        DWORD r = self->WaitForWake(self->wakeEvent_.Get(), self->NextWaitMs());
        if (r == WAIT_OBJECT_0) {
            if (self->running_) self->OnEvent();
        } else if (r == WAIT_TIMEOUT) {
            if (self->running_) self->OnPeriod();
        } else {
            Sleep(1);
        }
        self->lock_.Lock();
    }
    if (working) {
        self->lock_.Unlock();
        self->OnWorkerEnd();
        self->lock_.Lock();
    }
    bool park = self->park_;
    HANDLE parked = self->parkedEvent_.Get();
    self->lock_.Unlock();
    if (park) SignalParkedAndWaitForExit(parked);
    Sleep(10);
    return 0;
}
