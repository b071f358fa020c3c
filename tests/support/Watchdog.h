#pragma once
// Ends the process when a step does not finish in time, so that a hang shows
// as a failed test naming the step instead of stalling the suite until the
// runner's time-out.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
public:
    Watchdog(std::string what, DWORD limitMs)
        : what_(std::move(what)), thread_([this, limitMs] {
              std::unique_lock<std::mutex> g(m_);
              if (cv_.wait_for(g, std::chrono::milliseconds(limitMs), [this] { return done_; })) return;
              std::fprintf(stderr, "watchdog: \"%s\" did not finish within %lu ms\n", what_.c_str(),
                           static_cast<unsigned long>(limitMs));
              std::fflush(stderr);
              TerminateProcess(GetCurrentProcess(), 3);
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> g(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string what_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};
