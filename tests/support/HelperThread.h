#pragma once
// A second thread that runs jobs handed to it, one at a time. It dispatches
// its queued messages only when asked (Pump), so a test decides when the
// windows it created see their messages, as with a host thread that is busy
// elsewhere between its message loops.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class HelperThread {
public:
    HelperThread() : thread_([this] { Main(); }) {
        Run([] {});  // Id() is valid from here on
    }
    ~HelperThread() {
        {
            std::lock_guard<std::mutex> g(m_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Runs fn on the thread and returns when it has finished.
    void Run(std::function<void()> fn) {
        std::unique_lock<std::mutex> g(m_);
        job_ = std::move(fn);
        done_ = false;
        cv_.notify_all();
        cv_.wait(g, [&] { return done_; });
    }
    // Dispatches the thread's queued messages once and returns.
    void Pump() {
        Run([] {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        });
    }
    DWORD Id() const { return id_; }

private:
    void Main() {
        id_ = GetCurrentThreadId();
        std::unique_lock<std::mutex> g(m_);
        for (;;) {
            cv_.wait(g, [&] { return quit_ || job_; });
            if (quit_) return;
            std::function<void()> job = std::move(job_);
            job_ = nullptr;
            g.unlock();
            job();
            g.lock();
            done_ = true;
            cv_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::function<void()> job_;
    bool done_ = false;
    bool quit_ = false;
    std::atomic<DWORD> id_{0};
    std::thread thread_;
};
