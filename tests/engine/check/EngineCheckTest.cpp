// The randomized checker of the mapping engine, and small scenarios that show
// each of its checks can fail (through a deliberately broken bench) and that
// designed behaviour passes them.
//
// ORVANE_CHECK_SECONDS  how long the random run lasts (default 5)
// ORVANE_CHECK_SEED     first seed (default 1); cases use seed, seed + 1, ...
// ORVANE_CHECK_CASES    run exactly this many cases instead of a time budget
// ORVANE_CHECK_ALL      1: go on after a failure and list every failing seed
// ORVANE_CHECK_TRACE    1: replay each shrunk failure printing every engine call
// ORVANE_CHECK_PADS_APART 1: no pad starts on the shared group's page
// ORVANE_CHECK_STRICT_TIMING 1: a delay or hold may not start even one tick early
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/check/Checker.h"

using namespace check;

namespace {

// Unset and empty variables both give the fallback. Text that does not start with a number gives 0
// instead, because strtoull returns 0 when it can convert nothing.
uint64_t EnvNumber(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// ---- Scenario building for the fixed cases --------------------------------------

constexpr uint32_t kNoPad = static_cast<uint32_t>(-1);
// The button number goes in the upper 16 bits and the lower half stays zero: Button(3) is 0x30000.
constexpr uint32_t Button(uint32_t n) { return n * 0x10000u; }

// Packs a key function into its raw words: the mode sits above the kind from bit 8 of the action,
// and the two key names fill the first two parameters. Selection and cycling bits have no argument
// here, so callers OR them into the action afterwards.
FunctionPlan Keys(uint32_t trigger, uint32_t mode, const char* k1, const char* k2 = "", uint32_t delayMs = 0) {
    auto word = [](const char* k) {
        uint32_t w = 0;
        // The first character lands in the lowest byte, so "A" becomes 0x41 and "AB" would become
        // 0x4241; at most four characters fit and an empty name gives 0. The cast through uint8_t
        // keeps a negative char from sign-extending over the higher bytes.
        for (int i = 0; i < 4 && k[i]; ++i) w |= static_cast<uint32_t>(static_cast<uint8_t>(k[i])) << (8 * i);
        return w;
    };
    FunctionPlan f;
    f.trigger = trigger;
    f.action = KindKeys | (mode << 8);
    f.params[0] = word(k1);
    f.params[1] = word(k2);
    f.timing = delayMs;
    return f;
}

PagePlan Page(const wchar_t* name, uint32_t hold = 0) {
    PagePlan p;
    p.name = name;
    // The words are filled by position, so their order must follow PageWords. The last one carries
    // the period in its upper half: 0x28 is 40.
    p.words = PageWords{kNoPad, 0, 0, 0, hold, 0, 0x00280000};  // period 40 ms
    return p;
}

Step Press(int n, int joy = 0) { return Step{StepKind::Button, joy, n, 1, {}, {}}; }
Step Release(int n, int joy = 0) { return Step{StepKind::Button, joy, n, 0, {}, {}}; }
Step Wait(int periods) { return Step{StepKind::Tick, 0, periods, 0, {}, {}}; }
Step Rest() { return Step{StepKind::Rest, 0, 0, 0, {}, {}}; }

// Puts the functions on page 0 and adds an empty second page. There is one joystick only, so steps
// passed in must keep joy at 0.
Scenario OnePage(std::vector<FunctionPlan> functions, std::vector<Step> steps, uint32_t hold = 0) {
    Scenario s;
    PagePlan p = Page(L"p0", hold);
    p.functions = std::move(functions);
    s.profile.pages.push_back(p);
    s.profile.pages.push_back(Page(L"p1"));
    s.joystickIds = {-1};
    s.steps = std::move(steps);
    return s;
}

std::string Report(const Scenario& s, const Failure& f) {
    // The step index counts from zero and is printed from one. A failure in the closing disarm
    // therefore shows as one more than the number of steps.
    return f.invariant + ": " + f.detail + " (step " + std::to_string(f.step + 1) + ")\n" + Describe(s);
}

// ---- The random run ---------------------------------------------------------------

TEST(EngineCheck, RandomScenariosKeepEveryPromise) {
    const uint64_t seconds = EnvNumber("ORVANE_CHECK_SECONDS", 5);
    const uint64_t first = EnvNumber("ORVANE_CHECK_SEED", 1);
    const uint64_t cases = EnvNumber("ORVANE_CHECK_CASES", 0);
    const bool all = EnvNumber("ORVANE_CHECK_ALL", 0) != 0;
    GenOptions options;
    options.padPagesApart = EnvNumber("ORVANE_CHECK_PADS_APART", 0) != 0;
    // This switch belongs neither to the scenario nor to GenOptions, and it is not set back at the
    // end of this test.
    SetStrictTiming(EnvNumber("ORVANE_CHECK_STRICT_TIMING", 0) != 0);
    std::printf("engine check: first seed %llu, %s\n", static_cast<unsigned long long>(first),
                cases ? (std::to_string(cases) + " cases").c_str() : (std::to_string(seconds) + " s").c_str());
    // The clock only decides how many cases run; every case is its seed alone.
    const auto start = std::chrono::steady_clock::now();
    uint64_t ran = 0, failed = 0;
    std::map<std::string, int> shrunkPerInvariant;
    // The limit is tested only between cases, so a case that has begun always finishes, and time
    // spent shrinking counts against the budget. A nonzero case count makes the time budget
    // irrelevant.
    for (uint64_t seed = first;; ++seed) {
        if (cases ? ran >= cases
                  : std::chrono::steady_clock::now() - start >= std::chrono::seconds(static_cast<long long>(seconds)))
            break;
        const Scenario s = Generate(seed, options);
        const Failure f = RunScenario(s);
        ++ran;
        if (!f.failed) continue;
        ++failed;
        std::printf("FAIL seed %llu: %s: %s\n", static_cast<unsigned long long>(seed), f.invariant.c_str(),
                    f.detail.c_str());
        // Without the list-all option the first failure is shrunk and the loop then ends. With it,
        // only the first two failures of each signature are shrunk, since one shrink may cost 3000
        // replays; later ones are just counted. The short circuit leaves the map untouched in the
        // first mode.
        if (!all || shrunkPerInvariant[Signature(f)]++ < 2) {
            // Receives the failure of the shrunk scenario. Its step index belongs to the shorter
            // step list, not to the one in f.
            Failure last;
            const Scenario small = Shrink(s, f, BenchFaults{}, 3000, &last);
            std::printf("shrunk (%zu of %zu steps):\n%s: %s (step %zu)\n%s\n", small.steps.size(), s.steps.size(),
                        last.invariant.c_str(), last.detail.c_str(), last.step + 1, Describe(small).c_str());
            if (EnvNumber("ORVANE_CHECK_TRACE", 0)) {
                // Tracing is on for this single replay only, otherwise every later seed and shrink
                // would print its calls too.
                SetTrace(true);
                const Failure again = RunScenario(small);
                SetTrace(false);
                std::printf("replayed: %s: %s (step %zu)\n", again.invariant.c_str(), again.detail.c_str(), again.step + 1);
            }
        }
        // Reached only after a failure; flushing keeps the report visible even if a later case
        // crashes or hangs the process.
        std::fflush(stdout);
        if (!all) break;
    }
    std::printf("engine check: %llu cases, %llu failed\n", static_cast<unsigned long long>(ran),
                static_cast<unsigned long long>(failed));
    // Lists signatures with their counts. The map is filled only in list-all mode, so a run that
    // stops at its first failure prints no table.
    for (const auto& e : shrunkPerInvariant) std::printf("  %4d  %s\n", e.second, e.first.c_str());
    // A replay also needs the same pads-apart and strict-timing settings, because the first steers
    // what a seed generates and the second what counts as a failure.
    EXPECT_EQ(failed, 0u) << "replay one case with ORVANE_CHECK_SEED=<seed> ORVANE_CHECK_CASES=1";
}

// Every replay of a seed is the same run.
TEST(EngineCheck, ReplaysAreDeterministic) {
    // The scenarios need not pass here, they only have to end the same way twice. Generation is
    // checked first, through the text of Describe, so a difference there is told apart from one in
    // the runner.
    for (uint64_t seed = 100; seed < 140; ++seed) {
        const Scenario s = Generate(seed);
        EXPECT_EQ(Describe(s), Describe(Generate(seed)));
        const Failure a = RunScenario(s), b = RunScenario(s);
        EXPECT_EQ(a.failed, b.failed) << seed;
        EXPECT_EQ(a.invariant + a.detail, b.invariant + b.detail) << seed;
        EXPECT_EQ(a.step, b.step) << seed;
    }
}

// ---- Designed behaviour passes -------------------------------------------------------

TEST(EngineCheckSanity, DesignedBehaviourPasses) {
    const struct {
        const char* name;
        Scenario s;
    } rows[] = {
        {"plain press and release", OnePage({Keys(Button(1), ModePlain, "A")}, {Press(1), Wait(2), Release(1), Rest()})},
        {"a 300 ms delay held long enough",
         OnePage({Keys(Button(1), ModePlain, "A", "", 300)}, {Press(1), Wait(6), Release(1), Rest()})},
        {"a delay cut short", OnePage({Keys(Button(1), ModePlain, "A", "", 300)}, {Press(1), Wait(2), Release(1), Rest()})},
        {"a latch stays on at rest", OnePage({Keys(Button(1), ModeLatch, "A")}, {Press(1), Release(1), Rest()})},
        {"a latch ends on the next press",
         OnePage({Keys(Button(1), ModeLatch, "A")}, {Press(1), Release(1), Wait(2), Press(1), Release(1), Rest()})},
        {"on-release taps on the release", OnePage({Keys(Button(1), ModeOnRelease, "A")}, {Press(1), Wait(1), Release(1), Rest()})},
        {"delayed stop", OnePage({Keys(Button(1), ModeDelayedStop, "A")}, {Press(1), Wait(1), Release(1), Rest()})},
        {"two cycling functions walk the cycle",
         [] {
             // Bit 18 of the action puts a function in the cycle. Both functions share button 1,
             // and three presses over two functions make the cycle wrap round once.
             FunctionPlan a = Keys(Button(1), ModePlain, "A"), b = Keys(Button(1), ModePlain, "B");
             a.action |= 1u << 18;
             b.action |= 1u << 18;
             return OnePage({a, b}, {Press(1), Release(1), Press(1), Release(1), Press(1), Release(1), Rest()});
         }()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const Failure f = RunScenario(r.s);
        EXPECT_FALSE(f.failed) << Report(r.s, f);
    }
}

// A hold-group function released before its hold time stays active without
// output; the checker lets it.
TEST(EngineCheckSanity, HoldFunctionReleasedEarlyPasses) {
    FunctionPlan f = Keys(Button(1), ModePlain, "A", "B");
    f.action |= SelectFirst << 12;
    // One tick is 100 ms, well short of the 500 in the lower half of the hold word, so the release
    // comes before the hold is due.
    const Scenario s = OnePage({f}, {Press(1), Wait(1), Release(1), Rest()}, 500 | (900u << 16));
    const Failure fail = RunScenario(s);
    EXPECT_FALSE(fail.failed) << Report(s, fail);
}

// ---- Each check can fail ---------------------------------------------------------------

TEST(EngineCheckSanity, LostStopLeavesAKeyDownAtRest) {
    const Scenario s = OnePage({Keys(Button(1), ModePlain, "A")}, {Press(1), Wait(1), Release(1), Rest()});
    BenchFaults faults;
    // The engine does stop the function on release, but the host never carries it out, so key A is
    // still down when the Rest step is checked.
    faults.dropFirstStop = true;
    const Failure f = RunScenario(s, faults);
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.invariant, "rest") << f.detail;
}

TEST(EngineCheckSanity, LightChangeWithoutForcedReleaseIsCaught) {
    Step light{StepKind::LightFunction, 0, 0, 0, Keys(Button(1), ModePlain, "B"), {}};
    // The latch outlives the release of the button, so function 0 is still on when the light step
    // replaces its words. A plain function would already be off, leaving nothing for the forced
    // release to do.
    const Scenario s = OnePage({Keys(Button(1), ModeLatch, "A")}, {Press(1), Release(1), light, Rest()});
    BenchFaults faults;
    faults.lightWithoutRelease = true;
    const Failure f = RunScenario(s, faults);
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.invariant, "released") << f.detail;
    EXPECT_FALSE(RunScenario(s).failed) << "the same change through the real light path passes";
}

TEST(EngineCheckSanity, FastClockStartsADelayEarly) {
    const Scenario s = OnePage({Keys(Button(1), ModePlain, "A", "", 300)}, {Press(1), Wait(6), Release(1), Rest()});
    BenchFaults faults;
    // At double speed the engine counts 300 ms after only 150 ms of bench time, so the delay ends
    // well before it is due.
    faults.fastEngineClock = true;
    const Failure f = RunScenario(s, faults);
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.invariant, "timing-early") << f.detail;
}

TEST(EngineCheckSanity, FastClockStartsAHoldEarly) {
    FunctionPlan hold = Keys(Button(1), ModePlain, "A", "B");
    hold.action |= SelectFirst << 12;
    // Eight ticks are 800 ms: past the 500 of the hold word but short of its 900. The doubled
    // clock reaches 500 after 250 ms.
    const Scenario s = OnePage({hold}, {Press(1), Wait(8), Release(1), Rest()}, 500 | (900u << 16));
    BenchFaults faults;
    faults.fastEngineClock = true;
    const Failure f = RunScenario(s, faults);
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.invariant, "timing-early") << f.detail;
}

TEST(EngineCheckSanity, SlowClockStartsADelayLate) {
    // At half speed the 300 ms delay takes 600 ms of bench time. Holding for 800 ms lets it run
    // out late instead of being cut short by the release.
    const Scenario s = OnePage({Keys(Button(1), ModePlain, "A", "", 300)}, {Press(1), Wait(8), Release(1), Rest()});
    BenchFaults faults;
    faults.slowEngineClock = true;
    const Failure f = RunScenario(s, faults);
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.invariant, "timing-late") << f.detail;
}

TEST(EngineCheckSanity, LostReleaseLeavesAFunctionActiveAtRest) {
    const Scenario s = OnePage({Keys(Button(1), ModePlain, "A")}, {Press(1), Release(1), Rest()});
    BenchFaults faults;
    // Here the engine itself never hears of the release, so its function stays active. That is why
    // the expected invariant differs from the lost stop, where only the host missed something.
    faults.dropButtonReleases = true;
    const Failure f = RunScenario(s, faults);
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.invariant, "rest-element") << f.detail;
}

TEST(EngineCheckSanity, DoubledInjectionBreaksTheBalance) {
    const Scenario s = OnePage({Keys(Button(1), ModePlain, "A")}, {Press(1), Wait(1), Release(1), Rest()});
    BenchFaults faults;
    // One press of A now reaches the system as two downs, which the balance check has to notice.
    faults.doubleSendInput = true;
    const Failure f = RunScenario(s, faults);
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.invariant, "balance") << f.detail;
}

TEST(EngineCheckSanity, PadThatLosesAFreeStickIsCaught) {
    // X+ is bound; the stick moved up-left leaves it free, and it must reach the pad.
    Scenario s = OnePage({Keys(trigger::kAxisX | trigger::kPositive, ModePlain, "A")},
                         {Step{StepKind::Stick, 0, 8, 0, {}, {}}, Rest()});
    // The same scenario passes on an intact bench, so the failure below comes from the wiped stick
    // alone.
    EXPECT_FALSE(RunScenario(s).failed);
    BenchFaults faults;
    faults.padLosesSticks = true;
    const Failure f = RunScenario(s, faults);
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.invariant, "pad-stick") << f.detail;
}

TEST(EngineCheckSanity, LostReleasesStopTheCycle) {
    FunctionPlan a = Keys(Button(1), ModePlain, "A"), b = Keys(Button(1), ModePlain, "B");
    a.action |= 1u << 18;
    b.action |= 1u << 18;
    // It takes a second press to show the fault: with the first release lost, the engine still
    // holds button 1 as down and the cycle cannot move on from A to B.
    const Scenario s = OnePage({a, b}, {Press(1), Release(1), Press(1), Release(1), Rest()});
    BenchFaults faults;
    faults.dropButtonReleases = true;
    const Failure f = RunScenario(s, faults);
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.invariant, "cycle") << f.detail;
}

TEST(EngineCheckSanity, PadThatLosesAFreeButtonIsCaught) {
    // Button 2 has no function: it must reach the virtual pad.
    const Scenario s = OnePage({Keys(Button(1), ModePlain, "A")}, {Press(2), Release(2), Rest()});
    BenchFaults faults;
    faults.padLosesButtons = true;
    const Failure f = RunScenario(s, faults);
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.invariant, "pad-buttons") << f.detail;
}

TEST(EngineCheckSanity, WatchdogBoundsTheCallsOfOneStep) {
    const Scenario s = OnePage({Keys(Button(1), ModePlain, "A"), Keys(Button(1), ModePlain, "B")},
                               {Press(1), Release(1), Rest()});
    BenchFaults faults;
    // Two functions on one button need more than one host call in the same step, so a limit of 1
    // is passed by the very first press. The step check below proves that the count trips there
    // and not later.
    faults.watchdogCalls = 1;
    const Failure f = RunScenario(s, faults);
    EXPECT_TRUE(f.failed);
    EXPECT_EQ(f.invariant, "watchdog") << f.detail;
    EXPECT_EQ(f.step, 0u);
}

// The shrinker keeps the failure and drops what it does not need.
TEST(EngineCheckSanity, ShrinkingKeepsTheFailureAndDropsTheRest) {
    Scenario s = OnePage({Keys(Button(1), ModePlain, "A"), Keys(Button(3), ModePlain, "C")},
                         {Press(3), Wait(2), Release(3), Press(2), Release(2), Press(1), Wait(1), Release(1), Wait(3),
                          Rest()});
    BenchFaults faults;
    faults.dropFirstStop = true;
    const Failure f = RunScenario(s, faults);
    // Shrinking needs a real failure to keep, so the test stops here if there is none.
    ASSERT_TRUE(f.failed);
    Failure last;
    // The shrinker must replay with the same faults, since on an intact bench the scenario would
    // have no failure to preserve.
    const Scenario small = Shrink(s, f, faults, 500, &last);
    EXPECT_EQ(last.invariant, f.invariant);
    EXPECT_TRUE(RunScenario(small, faults).failed);
    EXPECT_LT(small.steps.size(), s.steps.size());
    // A press, its release and a rest are enough for a lost stop to show, so the ten steps must
    // come down to three or fewer.
    EXPECT_LE(small.steps.size(), 3u) << Describe(small);
}

}  // namespace
