#include "output/OrvReportThread.h"

#include <mmsystem.h>

namespace {
constexpr uint8_t kLingerReports = 3;
constexpr int kFirstAbsolute = 4;  // values 4 and 5 are positions: none is -1
}  // namespace

OrvReportThread::OrvReportThread(OutputReportTarget* owner) : owner(owner), thread(this) {}

OrvReportThread::~OrvReportThread() { StopThread(); }

bool OrvReportThread::StartThread() { return grid.StartWorker(lock, thread); }

void OrvReportThread::StopThread() { grid.StopWorker(lock, thread); }

void OrvReportThread::Linger(uint8_t& linger, bool held) {
    if (held) {
        linger = kLingerReports;
    } else if (linger == 1) {
        linger = 0;
    }
}

void OrvReportThread::UpdateReport(const int32_t keyHolds[256], const int32_t buttonHolds[5],
                                   int32_t speedX, int32_t speedY, int32_t hWheel, int32_t vWheel,
                                   int32_t absX, int32_t absY) {
    LockGuard guard(lock);
    for (int k = 0; k < 256; ++k) {
        keyHeld[k] = keyHolds[k] != 0;
        Linger(keyLinger[k], keyHeld[k]);
    }
    for (int b = 0; b < 5; ++b) {
        buttonHeld[b] = buttonHolds[b] != 0;
        Linger(buttonLinger[b], buttonHeld[b]);
    }
    const int32_t speeds[kFirstAbsolute] = {speedX, speedY, hWheel, vWheel};
    for (int i = 0; i < kFirstAbsolute; ++i) {
        int32_t q = speeds[i] / 1000;
        values[i] = q;
        valueActive[i] = q != 0;
        Linger(valueLinger[i], valueActive[i]);
    }
    const int32_t positions[2] = {absX, absY};
    for (int i = 0; i < 2; ++i) {
        int v = kFirstAbsolute + i;
        values[v] = positions[i];
        valueActive[v] = positions[i] != -1;
        Linger(valueLinger[v], valueActive[v]);
    }
    dirty = true;
    if (grid.Woken()) thread.Wake();
}

void OrvReportThread::OnThreadEvent() {
    bool due;
    {
        LockGuard guard(lock);
        due = grid.Due(timeGetTime());
    }
    if (due) SendReport();
}

uint32_t OrvReportThread::ThreadWaitMs() {
    LockGuard guard(lock);
    return grid.WaitMs(timeGetTime(), !dirty);
}

void OrvReportThread::SendReport() {
    LockGuard guard(lock);
    grid.Passed(timeGetTime());
    if (!dirty) return;
    bool any = false;
    int32_t keyCount = 0;
    for (int k = 0; k < 256; ++k) {
        uint8_t& linger = keyLinger[k];
        if (linger) any = true;
        if (linger >= 2) {
            keyList[keyCount++] = static_cast<uint8_t>(k);
            --linger;
        } else if (linger == 1) {
            if (keyHeld[k]) keyList[keyCount++] = static_cast<uint8_t>(k);
            else linger = 0;
        }
    }
    int32_t buttonCount = 0;
    for (int b = 0; b < 5; ++b) {
        uint8_t& linger = buttonLinger[b];
        if (linger) any = true;
        if (linger >= 2) {
            buttonList[buttonCount++] = static_cast<uint8_t>(b);
            --linger;
        } else if (linger == 1) {
            if (buttonHeld[b]) buttonList[buttonCount++] = static_cast<uint8_t>(b);
            else linger = 0;
        }
    }
    for (int i = 0; i < kValues; ++i) {
        const int32_t none = i >= kFirstAbsolute ? -1 : 0;
        uint8_t& linger = valueLinger[i];
        if (linger) any = true;
        if (linger == 0) {
            outValues[i] = none;
        } else if (linger >= 2) {
            --linger;
            outValues[i] = values[i];
        } else if (valueActive[i]) {
            outValues[i] = values[i];
        } else {
            outValues[i] = none;
            linger = 0;
        }
    }
    if (owner) {
        owner->ReportOutput(keyList, keyCount, outValues[0], outValues[1], outValues[2], outValues[3],
                            outValues[4], outValues[5], buttonList, buttonCount);
    }
    dirty = any;
}
