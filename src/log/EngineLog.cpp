#include "log/EngineLog.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdarg>
#include <cwchar>
#include <iterator>

#include "frame/ElapsedMs.h"
#include "log/BaseLog.h"
#include "log/LibraryLog.h"

namespace {
constexpr size_t kLineChars = 1024;  // longer lines (long names) are cut
volatile LONG g_lines = 0;
volatile LONG g_dropped = 0;

void WriteLine(const wchar_t* format, va_list args) {
    BaseLog* log = LibraryLog();
    if (!log) return;
    wchar_t text[kLineChars];
    const int n = _vsnwprintf(text, kLineChars - 1, format, args);
    text[n < 0 ? kLineChars - 1 : static_cast<size_t>(n)] = 0;
    log->Write(L"engine: %s\n", text);
}
}  // namespace

void EngineLog(const wchar_t* format, ...) {
    if (!LibraryLog()) return;
    constexpr LONG kCap = static_cast<LONG>(kEngineLinesPerRun);
    // Past the cap nothing more is counted, so the counter cannot wrap.
    if (g_lines > kCap) {
        if (g_dropped < LONG_MAX) InterlockedIncrement(&g_dropped);
        return;
    }
    const LONG n = InterlockedIncrement(&g_lines);
    if (n > kCap) {
        if (n == kCap + 1)
            LibraryLog()->Write(L"engine: dropped: more than %u engine lines in this run; the rest until the "
                                L"next begin are not written\n",
                                kEngineLinesPerRun);
        InterlockedIncrement(&g_dropped);
        return;
    }
    va_list args;
    va_start(args, format);
    WriteLine(format, args);
    va_end(args);
}

void EngineLogAlways(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLine(format, args);
    va_end(args);
}

void EngineLogNewRun() {
    InterlockedExchange(&g_lines, 0);
    InterlockedExchange(&g_dropped, 0);
}

uint32_t EngineLogDropped() { return static_cast<uint32_t>(g_dropped); }

StepLine::StepLine(const wchar_t* event) : event_(event), start_(timeGetTime()), last_(start_) { steps_[0] = 0; }

StepLine::~StepLine() {
    if (!event_) return;
    EngineLogAlways(L"%s %s ms=%u%s", event_, ok_ ? L"ok" : L"failed", ElapsedMs(timeGetTime(), start_), steps_);
}

bool StepLine::Step(const wchar_t* name, bool ok) {
    const uint32_t now = timeGetTime();
    Append(L" %s=%s:%u", name, ok ? L"ok" : L"failed", ElapsedMs(now, last_));
    last_ = now;
    return ok;
}

void StepLine::Note(const wchar_t* format, ...) {
    Append(L" ");
    va_list args;
    va_start(args, format);
    AppendV(format, args);
    va_end(args);
}

void StepLine::Append(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    AppendV(format, args);
    va_end(args);
}

void StepLine::AppendV(const wchar_t* format, va_list args) {
    const size_t room = std::size(steps_) - used_;
    if (room <= 1) return;
    const int n = _vsnwprintf(steps_ + used_, room - 1, format, args);
    used_ = n < 0 ? std::size(steps_) - 1 : used_ + static_cast<size_t>(n);
    steps_[used_] = 0;
}
