#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "output/OutputReportTarget.h"
#include "output/OutputSystem.h"
#include "support/WaitFor.h"

// Stands in for the clock and the input injection: records every SendInput
// call with its INPUTs, answers the cursor and screen queries as configured.
class FakeOutputSystem : public OutputSystem {
public:
    // Screen metrics of 65536 make absolute coordinates equal to pixels.
    int screenWidth = 65536;
    int screenHeight = 65536;
    // The virtual desktop; a size of 0 means the primary screen alone.
    int virtualLeft = 0, virtualTop = 0, virtualWidth = 0, virtualHeight = 0;
    POINT cursor{300, 200};
    bool cursorOk = true;
    LPARAM extraInfo = 0x4F52;
    uint32_t now = 1000;
    bool realClock = false;

    std::atomic<int> clockReads{0};  // one per output tick

    uint32_t Now() override {
        ++clockReads;
        return realClock ? timeGetTime() : now;
    }
    UINT Send(UINT count, INPUT* inputs, int size) override {
        std::lock_guard<std::mutex> guard(mutex);
        if (size != static_cast<int>(sizeof(INPUT))) badSize = true;
        calls.emplace_back(inputs, inputs + count);
        LARGE_INTEGER at;
        QueryPerformanceCounter(&at);
        sentAt.push_back(at.QuadPart);
        return count;
    }
    BOOL CursorPos(POINT* point) override {
        ++cursorQueries;
        if (!cursorOk) return FALSE;
        *point = cursor;
        return TRUE;
    }
    int Metric(int index) override {
        switch (index) {
            case SM_CXSCREEN: return screenWidth;
            case SM_CYSCREEN: return screenHeight;
            case SM_XVIRTUALSCREEN: return virtualWidth ? virtualLeft : 0;
            case SM_YVIRTUALSCREEN: return virtualHeight ? virtualTop : 0;
            case SM_CXVIRTUALSCREEN: return virtualWidth ? virtualWidth : screenWidth;
            case SM_CYVIRTUALSCREEN: return virtualHeight ? virtualHeight : screenHeight;
            default: return 0;
        }
    }
    LPARAM ExtraInfo() override { return extraInfo; }

    // When each call was made, on the performance counter.
    std::vector<LONGLONG> SentAt() {
        std::lock_guard<std::mutex> guard(mutex);
        return sentAt;
    }
    std::vector<std::vector<INPUT>> Calls() {
        std::lock_guard<std::mutex> guard(mutex);
        return calls;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(mutex);
        calls.clear();
        sentAt.clear();
    }
    size_t CallCount() {
        std::lock_guard<std::mutex> guard(mutex);
        return calls.size();
    }
    // Waits (seconds, not a fixed sleep) until the recorded calls satisfy done.
    bool WaitFor(const std::function<bool(const std::vector<std::vector<INPUT>>&)>& done,
                 int seconds = 10) {
        return ::WaitFor([&] {
            std::lock_guard<std::mutex> guard(mutex);
            return done(calls);
        }, static_cast<DWORD>(seconds) * 1000);
    }

    bool badSize = false;
    std::atomic<int> cursorQueries{0};  // the GetCursorPos calls made

private:
    std::mutex mutex;
    std::vector<std::vector<INPUT>> calls;
    std::vector<LONGLONG> sentAt;
};

// One input in a short readable form: "+41" / "-41" key down / up (hex
// virtual key), "+L" "-R" "+X1" buttons, "abs x,y" (normalised virtual-
// desktop coordinates), "move x,y",
// "wheel d", "hwheel d".
inline std::string Describe(const INPUT& in) {
    char text[64];
    if (in.type == INPUT_KEYBOARD) {
        std::snprintf(text, sizeof text, "%c%02X", (in.ki.dwFlags & KEYEVENTF_KEYUP) ? '-' : '+',
                      in.ki.wVk);
        return text;
    }
    const DWORD f = in.mi.dwFlags;
    struct Button { DWORD down, up; const char* name; };
    const Button buttons[] = {{MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, "L"},
                              {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, "M"},
                              {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, "R"}};
    for (const Button& b : buttons) {
        if (f == b.down) return std::string("+") + b.name;
        if (f == b.up) return std::string("-") + b.name;
    }
    if (f == MOUSEEVENTF_XDOWN || f == MOUSEEVENTF_XUP) {
        std::snprintf(text, sizeof text, "%cX%lu", f == MOUSEEVENTF_XDOWN ? '+' : '-', in.mi.mouseData);
        return text;
    }
    if (f == (MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK)) {
        std::snprintf(text, sizeof text, "abs %ld,%ld", in.mi.dx, in.mi.dy);
    } else if (f == (MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE)) {
        // The primary screen only: what the virtual desktop's other
        // monitors never receive.
        std::snprintf(text, sizeof text, "abs primary %ld,%ld", in.mi.dx, in.mi.dy);
    } else if (f == MOUSEEVENTF_MOVE) {
        std::snprintf(text, sizeof text, "move %ld,%ld", in.mi.dx, in.mi.dy);
    } else if (f == MOUSEEVENTF_WHEEL) {
        std::snprintf(text, sizeof text, "wheel %ld", static_cast<long>(in.mi.mouseData));
    } else if (f == MOUSEEVENTF_HWHEEL) {
        std::snprintf(text, sizeof text, "hwheel %ld", static_cast<long>(in.mi.mouseData));
    } else {
        std::snprintf(text, sizeof text, "mouse flags %lx", f);
    }
    return text;
}

// Where the system puts an absolute move on the virtual desktop: Windows
// (measured) and Wine (update_mouse_coords) both take origin +
// floor(n * extent / 65536) for the normalised coordinate n.
inline POINT Landing(const INPUT& in, int left, int top, int width, int height) {
    const long long nx = in.mi.dx < 0 ? 0 : in.mi.dx > 65535 ? 65535 : in.mi.dx;
    const long long ny = in.mi.dy < 0 ? 0 : in.mi.dy > 65535 ? 65535 : in.mi.dy;
    return POINT{static_cast<LONG>(left + ((nx * width) >> 16)), static_cast<LONG>(top + ((ny * height) >> 16))};
}

// One SendInput call: its inputs joined by " | ".
inline std::string Describe(const std::vector<INPUT>& call) {
    std::string text;
    for (const INPUT& in : call) {
        if (!text.empty()) text += " | ";
        text += Describe(in);
    }
    return text;
}

// Records the preview reports.
struct ReportRecord {
    std::vector<uint8_t> keys;
    int32_t values[6];
    std::vector<uint8_t> buttons;
};

class FakeReportTarget : public OutputReportTarget {
public:
    void ReportOutput(const uint8_t* keyList, int32_t keyCount, int32_t speedX, int32_t speedY,
                      int32_t hWheel, int32_t vWheel, int32_t absX, int32_t absY,
                      const uint8_t* buttonList, int32_t buttonCount) override {
        std::lock_guard<std::mutex> guard(mutex);
        ReportRecord r{std::vector<uint8_t>(keyList, keyList + keyCount),
                       {speedX, speedY, hWheel, vWheel, absX, absY},
                       std::vector<uint8_t>(buttonList, buttonList + buttonCount)};
        reports.push_back(r);
    }
    std::vector<ReportRecord> Reports() {
        std::lock_guard<std::mutex> guard(mutex);
        return reports;
    }

private:
    std::mutex mutex;
    std::vector<ReportRecord> reports;
};
