#pragma once
// A seeded random checker of the mapping engine. A scenario is a profile, a
// few joysticks and a list of steps (input changes, engine ticks, light and
// full configuration changes); the runner replays it deterministically on
// the real engine and the real output timing (fake clock, the output's
// SendInput recorded) and checks the engine's promises after every step.
// A failing scenario is shrunk to the shortest step list that still fails
// the same way.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "config/Records.h"

namespace check {

struct FunctionPlan {
    uint32_t trigger = 0, action = 0, links = 0;
    uint32_t params[3] = {};
    uint32_t position = 0, launchCode = 0, timing = 0;
};

struct PagePlan {
    std::wstring name;
    PageWords words{};
    std::vector<FunctionPlan> functions;
};

struct ProfilePlan {
    std::wstring startPage;
    std::vector<PagePlan> pages;
};

enum class StepKind {
    Button,      // joystick `joy` sets button `a` to down (b = 1) or up (b = 0)
    Repeat,      // joystick `joy` repeats its held buttons (state 3)
    Stick,       // joystick `joy` moves the left stick to position `a` of the table
    AxisZ,       // joystick `joy` sets Z to `a`
    Slider,      // joystick `joy` sets slider 0 to `a`
    Hat,         // joystick `joy` sets hat 0 to directions `a`
    Tick,        // `a` engine periods of 100 ms pass
    Rest,        // every joystick lets go of everything, then the engine settles
    LightFunction,  // function `b` of page `a` gets new words in place (light path)
    LightPage,      // page `a` gets new words in place (light path)
    LightStart,     // the start page becomes page `a` (light path)
    FullAdd,        // a function is added to page `a` (full path)
    FullRemove,     // function `b` of page `a` is removed (full path)
    FullReload,     // the profile is disarmed and loaded again (full path)
};

struct Step {
    StepKind kind = StepKind::Tick;
    int joy = 0;
    int32_t a = 0, b = 0;
    FunctionPlan function{};
    PageWords words{};
};

struct Scenario {
    uint64_t seed = 0;
    ProfilePlan profile;
    std::vector<int32_t> joystickIds;  // one entry per joystick
    std::vector<Step> steps;
};

// Deliberate faults of the bench itself: each makes one invariant fail, to
// show that the checks are not vacuous.
struct BenchFaults {
    bool dropFirstStop = false;        // the host loses the first StopAction
    bool dropButtonReleases = false;   // button releases never reach the engine
    bool fastEngineClock = false;      // the engine's clock runs at double speed
    bool lightWithoutRelease = false;  // light changes skip the forced release
    bool slowEngineClock = false;      // the engine's clock runs at half speed
    bool padLosesButtons = false;      // the pad's button field is wiped after each event
    bool padLosesSticks = false;       // the pad's left stick is wiped after each stick event
    bool doubleSendInput = false;      // every SendInput reaches the system twice
    size_t watchdogCalls = 4000;       // host calls allowed in one step
};

struct Failure {
    bool failed = false;
    std::string invariant;  // which promise broke
    std::string detail;
    size_t step = 0;        // index of the failing step; steps.size() for the closing disarm
};

// Steering of the generator. padPagesApart: the start page is page 0 and has
// no pad index of its own, so the shared group and a pad never start on one
// page (a way around that one fault while it is open).
struct GenOptions {
    bool padPagesApart = false;
};

Scenario Generate(uint64_t seed, const GenOptions& options = GenOptions{});
// A failure without its numbers, key sets and function details: failures
// with one signature are usually one fault, and shrinking keeps it.
std::string Signature(const Failure& f);
Failure RunScenario(const Scenario& s, const BenchFaults& faults = BenchFaults{});
// Smaller scenarios that fail with the same signature, within maxRuns replays.
Scenario Shrink(const Scenario& s, const Failure& failure, const BenchFaults& faults, int maxRuns,
                Failure* last = nullptr);
std::string Describe(const Scenario& s);
// Prints every step and every call the engine makes to its host.
void SetTrace(bool on);
// Delays and holds must start exactly at their tick, not one tick early.
void SetStrictTiming(bool on);
std::string DescribeStep(const Scenario& s, const Step& step);

}  // namespace check
