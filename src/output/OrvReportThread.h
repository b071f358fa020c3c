#pragma once
#include <cstdint>

#include "frame/BaseLocker.h"
#include "frame/IdleGrid.h"
#include "frame/ImplThread.h"
#include "output/OutputReportTarget.h"

// Preview reporter: collects what the output would do and, every 50 ms while
// there is something to say, hands it to the owner. Each item stays in the
// report for a few periods after it was last seen, so a short press is not
// lost between two reports. With nothing to say the thread sleeps until an
// update wakes it.
class OrvReportThread {
public:
    static constexpr int kValues = 6;  // speedX, speedY, hWheel, vWheel, absX, absY

    explicit OrvReportThread(OutputReportTarget* owner);
    ~OrvReportThread();
    OrvReportThread(const OrvReportThread&) = delete;
    OrvReportThread& operator=(const OrvReportThread&) = delete;

    static constexpr uint32_t kPeriodMs = 50;

    bool StartThread();
    void StopThread();

    // Called by the output's tick, which holds the output lock (taken before
    // this one).
    void UpdateReport(const int32_t keyHolds[256], const int32_t buttonHolds[5], int32_t speedX,
                      int32_t speedY, int32_t hWheel, int32_t vWheel, int32_t absX, int32_t absY);
    // One report period: calls the owner when a report is due.
    void SendReport();

private:
    friend class ImplThread<OrvReportThread>;
    // Only an update wakes the thread: it reports at once when a period has
    // gone by since the last report.
    void OnThreadEvent();
    void OnThreadPeriod() { SendReport(); }
    uint32_t ThreadWaitMs();

    static void Linger(uint8_t& linger, bool held);

    // Guards every field below. Last in the output's lock order: taken while
    // the output lock is held, and held itself while the owner is called.
    BaseLocker lock;
    OutputReportTarget* owner;
    ImplThread<OrvReportThread> thread;
    int32_t values[kValues] = {0, 0, 0, 0, -1, -1};
    uint8_t keyLinger[256] = {};
    uint8_t buttonLinger[5] = {};
    uint8_t valueLinger[kValues] = {};
    bool keyHeld[256] = {};
    bool buttonHeld[5] = {};
    bool valueActive[kValues] = {};
    uint8_t keyList[256] = {};
    uint8_t buttonList[5] = {};
    int32_t outValues[kValues] = {};
    bool dirty = false;
    IdleGrid grid{kPeriodMs};
};
