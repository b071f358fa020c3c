#include "HostCallbacks.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "DemoRecords.h"
#include "orvane/OrvaneRun.h"

namespace {
// The callbacks run on the engine's threads (the report thread for the live
// values, the foreground watcher and others for the rest): the kept lines
// are shared with the main thread under a mutex, and no callback calls back
// into the library.

// What the callbacks received while previewing, in arrival order.
std::mutex liveMutex;
std::vector<std::string> live;
bool recording = false;
DWORD startTick = 0;

void Live(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::mutex> g(liveMutex);
    if (!recording) return;
    // Held values repeat; a line is kept only when it differs from the last.
    std::string line = text;
    if (!live.empty() && live.back().substr(live.back().find(' ') + 1) == line) return;
    live.push_back(std::to_string(GetTickCount() - startTick) + " " + line);
}

// Named HostOn*: the header declares the trampolines OnStatus, OnButton, ...
// as exports, and a host function of the same name would clash with them.
int32_t ORV_CALLBACK HostOnStatus(const wchar_t* text) {
    wprintf(L"  status: %ls\n", text);
    return 0;
}
int32_t ORV_CALLBACK HostOnDeviceChange() {
    wprintf(L"  controllers changed\n");
    return 0;
}
int32_t ORV_CALLBACK HostOnProfilePage(const wchar_t* profile, const wchar_t* second, const wchar_t* third) {
    wprintf(L"  profile/page: %ls %ls %ls\n", profile, second ? second : L"", third ? third : L"");
    return 0;
}
int32_t ORV_CALLBACK HostOnReport(int32_t value) {
    Live("report %d", value);
    return 0;
}
int32_t ORV_CALLBACK HostOnXYZRot(int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry, int32_t rz,
                           int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    Live("axes   joy=%d x=%d y=%d z=%d rx=%d ry=%d rz=%d", joyId, x, y, z, rx, ry, rz);
    return 0;
}
int32_t ORV_CALLBACK HostOnPair(int32_t joyId, int32_t, int32_t, int32_t, int32_t, int32_t a0, int32_t, int32_t l0,
                         int32_t a1, int32_t, int32_t l1) {
    Live("sticks joy=%d left angle=%d length=%d right angle=%d length=%d", joyId, a0, l0, a1, l1);
    return 0;
}
int32_t ORV_CALLBACK HostOnSliderTrigger(int32_t joyId, int32_t s0, int32_t s1, int32_t, int32_t) {
    Live("slider joy=%d s0=%d s1=%d", joyId, s0, s1);
    return 0;
}
int32_t ORV_CALLBACK HostOnPov(int32_t joyId, int32_t d0, int32_t d1, int32_t d2, int32_t d3, int32_t, int32_t, int32_t,
                        int32_t) {
    Live("hats   joy=%d %d %d %d %d", joyId, d0, d1, d2, d3);
    return 0;
}
int32_t ORV_CALLBACK HostOnButton(int32_t joyId, uint32_t mask, const uint8_t*, const int32_t*) {
    Live("button joy=%d held=%08lX", joyId, static_cast<unsigned long>(mask));
    return 0;
}
int32_t ORV_CALLBACK HostOnAction(const wchar_t* profile, const wchar_t* page, const uint8_t* keys, int32_t keyCount,
                           int32_t speedX, int32_t speedY, int32_t, int32_t, int32_t, int32_t, const uint8_t*,
                           int32_t buttonCount) {
    std::string held;
    for (int32_t i = 0; i < keyCount; ++i) held += " " + KeyName(keys[i]);
    Live("action %ls/%ls keys:%s mouse speed=%d,%d buttons=%d", profile, page, held.empty() ? " none" : held.c_str(),
         speedX, speedY, buttonCount);
    return 0;
}
int32_t ORV_CALLBACK HostOnLaunch(const wchar_t*, const wchar_t*, const wchar_t* program) {
    Live("launch %ls", program);
    return 0;
}

template <class Fn>
bool Set(HMODULE dll, const char* name, Fn callback) {
    auto setter = reinterpret_cast<void (*)(Fn)>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
    if (!setter) return false;
    setter(callback);
    return true;
}
}  // namespace

bool RegisterCallbacks(HMODULE dll, DWORD start) {
    startTick = start;
    return Set<OrvOnStatus>(dll, "SetCBOnStatus", HostOnStatus) &&
           Set<OrvOnDeviceChange>(dll, "SetCBOnDeviceChange", HostOnDeviceChange) &&
           Set<OrvOnProfilePage>(dll, "SetCBOnProfilePage", HostOnProfilePage) &&
           Set<OrvOnReport>(dll, "SetCBOnReport", HostOnReport) &&
           Set<OrvOnXYZRot>(dll, "SetCBOnXYZRot", HostOnXYZRot) &&
           Set<OrvOnPair>(dll, "SetCBOnPair", HostOnPair) &&
           Set<OrvOnSliderTrigger>(dll, "SetCBOnSliderTrigger", HostOnSliderTrigger) &&
           Set<OrvOnPov>(dll, "SetCBOnPov", HostOnPov) &&
           Set<OrvOnButton>(dll, "SetCBOnButton", HostOnButton) &&
           Set<OrvOnAction>(dll, "SetCBOnAction", HostOnAction) &&
           Set<OrvOnLaunch>(dll, "SetCBOnLaunch", HostOnLaunch);
}

void RecordLive(bool on) {
    std::lock_guard<std::mutex> g(liveMutex);
    recording = on;
}

std::vector<std::string> LiveLines() {
    std::lock_guard<std::mutex> g(liveMutex);
    return live;
}
