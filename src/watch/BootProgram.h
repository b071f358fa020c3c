#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/BaseLocker.h"
#include "frame/ImplThread.h"

// Program launcher: a queue of paths and a worker of its own that opens each
// with the shell, so whoever asks for a launch never waits for the shell.
class BootProgram {
public:
    BootProgram() = default;
    // The worker goes first: it reads the queue.
    ~BootProgram() { thread_.Stop(BaseThread::kNoTimeout); }
    BootProgram(const BootProgram&) = delete;
    BootProgram& operator=(const BootProgram&) = delete;

    // Appends the path and wakes the worker.
    void Enqueue(const std::wstring& path);

    bool Start(uint32_t periodMs) { return thread_.Start(periodMs); }
    void Stop() { thread_.Stop(BaseThread::kNoTimeout); }
    bool IsRunning() const { return thread_.IsRunning(); }
    size_t Queued();

private:
    friend class ImplThread<BootProgram>;
    void OnThreadEvent() { LaunchQueued(); }
    void OnThreadPeriod() {}  // only wake-ups do work
    // So the worker waits for them without a period.
    uint32_t ThreadWaitMs() const { return BaseThread::kNoTimeout; }
    // Takes every queued path, then starts the existing ones in order with
    // the lock released.
    void LaunchQueued();

    BaseLocker lock_;  // guards queue_; a leaf: taken under any lock, takes none
    ImplThread<BootProgram> thread_{this};
    std::vector<std::wstring> queue_;
};
