#pragma once
#include <cstdarg>
#include <cstdint>

// The engine's own lines in the library's log, each "engine: <event> ..."
// with its own line end (so lines flushed together stay apart). A run (from
// one Begin to the next) writes at most kEngineLinesPerRun of them, then one
// line saying the rest is dropped: nothing the input can repeat may grow the
// file without bound. The host's API_Log lines are not counted. Writing
// takes only the log's lock, a leaf: callers may hold any engine lock.
constexpr uint32_t kEngineLinesPerRun = 5000;

void EngineLog(const wchar_t* format, ...);
// Not counted: the begin and end lines, one each per run.
void EngineLogAlways(const wchar_t* format, ...);
// A new run: the count starts again from 0.
void EngineLogNewRun();
// Lines dropped in this run so far.
uint32_t EngineLogDropped();

// One line of named steps with their outcome and time, written when the
// scope ends: "engine: <event> ok|failed ms=<total> <step>=ok:<ms> ...".
class StepLine {
public:
    // A null event writes nothing.
    explicit StepLine(const wchar_t* event);
    ~StepLine();
    StepLine(const StepLine&) = delete;
    StepLine& operator=(const StepLine&) = delete;

    // Records the step that ended now; returns `ok`.
    bool Step(const wchar_t* name, bool ok);
    void Succeeded() { ok_ = true; }
    // Extra text at the end of the line.
    void Note(const wchar_t* format, ...);

private:
    void Append(const wchar_t* format, ...);
    void AppendV(const wchar_t* format, va_list args);
    const wchar_t* event_;
    uint32_t start_, last_;
    bool ok_ = false;
    wchar_t steps_[512];
    size_t used_ = 0;
};
