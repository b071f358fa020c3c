/*
 * Plays generated input and configuration steps against a RunProfile and reports the first rule
 * that breaks. Generate turns a seed into pages, joysticks and steps, and RunScenario hands them
 * to a Bench that keeps its own model of inputs, time and engine ticks. The engine's output calls
 * pass through CheckHost into an OrvKeyMse whose SendInput calls are recorded, and the Bench
 * compares model, engine state and recorded output as it goes. A broken rule is thrown as
 * CheckFailed and becomes a Failure in RunAll. Shrink reruns smaller scenarios and keeps those
 * whose failure has the same Signature. The clock, trace and strict-timing switches are globals,
 * so benches have to run one after another.
 */
#include "engine/check/Checker.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/EngineHost.h"
#include "engine/RunProfile.h"
#include "engine/check/EngineProbe.h"
#include "output/OrvKeyMse.h"
#include "output/OutputFakes.h"
#include "padmap/PadMap.h"

namespace check {

namespace {

// ---- Input model ------------------------------------------------------------------

constexpr int kButtons = 5;  // buttons 1..5 are driven; functions use 1..4 most
// Value sent for a held button and for a hat that points somewhere; a release sends 0.
constexpr int32_t kFull = 1000;

// Left-stick positions: x, y, angle (tenths of a degree, 0 = right, 900 = down), length.
struct StickPos {
    int32_t x, y, angle, length;
};
// Index 0 has to stay the centre: Joystick::AtRest compares the index with 0, and the generator
// draws 0 for a stick let go. Lengths are rounded, as in 707 for 500,500.
constexpr StickPos kStick[] = {
    {0, 0, 0, 0},          {600, 0, 0, 600},       {-600, 0, 1800, 600},   {0, 600, 900, 600},
    {0, -600, -900, 600},  {500, 500, 450, 707},   {-500, 500, 1350, 707}, {500, -500, -450, 707},
    {-500, -500, -1350, 707}, {1000, 0, 0, 1000},  {300, -900, -716, 948},
};
constexpr int kStickCount = static_cast<int>(sizeof kStick / sizeof kStick[0]);

// Elements whose pressed state does not depend on the page's pair and hat
// settings: the timing, cycle and per-element rest checks follow these.
constexpr uint32_t kZPos = trigger::kAxisZ | trigger::kPositive, kZNeg = trigger::kAxisZ | trigger::kNegative;
constexpr uint32_t kS0Pos = trigger::kSlider0 | trigger::kPositive, kS0Neg = trigger::kSlider0 | trigger::kNegative;

// The bench's own idea of one joystick, kept apart from the engine so that the two can be
// compared. stick is an index into kStick, not a deflection.
struct Joystick {
    int32_t id = -1;
    std::set<int> held;  // buttons
    int stick = 0;
    int32_t z = 0, slider = 0;
    uint32_t hat = 0;
    bool AtRest() const { return held.empty() && stick == 0 && z == 0 && slider == 0 && hat == 0; }
    // Axis halves count as pressed from 1 or -1 on, without a dead zone. Any other code is read as
    // a button, and a code without a button number, such as a stick direction, gives false.
    bool Presses(uint32_t code) const {
        if (code == kZPos) return z >= 1;
        if (code == kZNeg) return z <= -1;
        if (code == kS0Pos) return slider >= 1;
        if (code == kS0Neg) return slider <= -1;
        const uint32_t n = TriggerButtonNumber(code);
        return n >= 1 && held.count(static_cast<int>(n)) != 0;
    }
};

// A code added here also needs an answer in Joystick::Presses, or the model would take the element
// to be at rest while the engine holds it.
std::vector<uint32_t> TrackedCodes() {
    std::vector<uint32_t> codes;
    for (uint32_t n = 1; n <= kButtons; ++n) codes.push_back(n * 0x10000u);
    codes.insert(codes.end(), {kZPos, kZNeg, kS0Pos, kS0Neg});
    return codes;
}

// ---- Decoding helpers ----------------------------------------------------------

struct Flags {
    // pc stands for a cycle selection on a function without a hold selection. With a hold
    // selection the function does not walk the press cycle, so CheckCycle must not count it.
    bool holdGroup, pc, onRelease, latchMode;
    explicit Flags(const ActionFields& a) {
        holdGroup = a.holdSelect != 0;
        pc = !holdGroup && a.cycleSelect != 0;
        onRelease = a.outputMode == ModeOnRelease || a.outputMode == ModeLatchOnRelease;
        latchMode = a.outputMode == ModeLatch || a.outputMode == ModeLatchToggle || a.outputMode == ModeLatchOnRelease;
    }
};

std::string Hex(uint32_t v) {
    char t[16];
    std::snprintf(t, sizeof t, "0x%x", v);
    return t;
}

// Keeps the low byte of each character, which is enough for the ASCII page names that Generate
// makes.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

std::string ElementName(uint32_t code) {
    // Indexed by sub-index: 1 and 2 are the axis halves, 3 to 10 the eight directions clockwise
    // from up. Stick sub-index 5 therefore reads "stick right".
    static const char* dirs[] = {"", "+", "-", "up", "up-right", "right", "down-right", "down", "down-left",
                                 "left", "up-left"};
    const uint32_t n = TriggerButtonNumber(code);
    // Buttons leave here, before the class switch, which has no case for them.
    if (n) return "button " + std::to_string(n);
    const uint32_t sub = TriggerSubIndex(code);
    // The bound keeps a sub-index above 10 from reading past the table.
    const char* d = sub <= 10 ? dirs[sub] : "?";
    switch (TriggerClass(code)) {
        case trigger::kAxisX: return std::string("X") + d;
        case trigger::kAxisY: return std::string("Y") + d;
        case trigger::kAxisZ: return std::string("Z") + d;
        case trigger::kSlider0: return std::string("slider0") + d;
        case trigger::kPair0: return std::string("stick ") + d;
        case trigger::kHat0: return std::string("hat ") + d;
        default: return Hex(code);
    }
}

// The lowest byte is the first key and zero bytes are left out: 0x3141 gives {A1}. Signature
// relies on the braces to drop the key names.
std::string KeysText(uint32_t word) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((word >> (8 * i)) & 0xFF);
        if (c) s += c;
    }
    return "{" + s + "}";
}

// The words that follow the element name are also search marks: Signature looks for ": keys ", ":
// mouse " and ": kind " to cut a description out of a failure text. A change of the wording here
// has to be carried over there.
std::string DescribeFunction(const FunctionPlan& f) {
    const ActionFields a = DecodeActionWord(f.action);
    const LinkFields l = DecodeLinkWord(f.links);
    static const char* modes[] = {"plain", "repeat", "toggle", "delayed-stop", "latch", "on-release",
                                  "latch-toggle", "latch-on-release", "tap", "duty"};
    std::ostringstream o;
    // The function of a light change is generated with trigger 0, because the function it replaces
    // keeps its own trigger; no element name is printed then.
    if (f.trigger) o << ElementName(f.trigger) << ": ";
    if (a.kind == KindKeys) o << "keys";
    else if (a.kind == KindMouse) o << "mouse";
    else o << "kind " << a.kind;
    // The bound protects the table; a mode from 10 up prints as plain.
    o << " " << (a.outputMode < 10 ? modes[a.outputMode] : "plain");
    if (a.holdSelect) o << " hold=" << a.holdSelect;
    if (a.thresholdSelect) o << " threshold=" << a.thresholdSelect;
    if (a.modifierSelect) {
        o << " modifier=" << a.modifierSelect << "(";
        if (a.modifierSelect & SelectFirst) o << ElementName(l.modifier1Code);
        if (a.modifierSelect == 3) o << ", ";
        if (a.modifierSelect & SelectSecond) o << ElementName(l.modifier2Code);
        o << ")";
    }
    if (a.cycleSelect) o << " cycle=" << a.cycleSelect;
    if (a.special == SpecialPress) o << " special: press " << ElementName(l.targetCode) << " on step " << a.specialStep;
    if (a.special == SpecialPage) o << " special: page " << l.targetPage << " on step " << a.specialStep;
    if (a.special == SpecialLaunch) o << " special: launch on step " << a.specialStep;
    const uint16_t delay = DecodeDelayMs(f.timing);
    if (delay) o << " delay " << delay << " ms";
    if (a.kind == KindKeys) {
        o << " " << KeysText(f.params[0]) << KeysText(f.params[1]) << KeysText(f.params[2]);
    } else if (a.kind == KindMouse) {
        for (uint32_t p : f.params) {
            const MouseBlock m = DecodeMouseBlock(p);
            o << " [move " << m.moveX << "," << m.moveY << " wheel " << m.wheelV << " buttons " << m.mouseButtons
              << "]";
        }
    }
    return o.str();
}

std::string DescribePage(const PageWords& w) {
    // The words are decoded with the same helpers the rest of the program uses for them, so the
    // text shows the decoded settings and not the raw bits. A pad index of 0xFFFFFFFF prints as
    // -1.
    const PairSettings p = DecodePairWord(w.pair0);
    const TwoTimes hold = DecodeTimesWord(w.hold);
    const Thresholds t = DecodeThresholdWord(w.threshold);
    const TwoTimes timing = DecodeTimesWord(w.timing);
    std::ostringstream o;
    o << "pad " << static_cast<int32_t>(w.padIndex) << ", stick "
      << (p.mode == PairOff ? "axes" : p.mode == PairDiagonal ? "pair (diagonal)" : "pair (sectors)")
      << (w.hat8Way & 0xFF ? ", hat 8-way" : ", hat 4-way") << ", hold " << hold.first << "/" << hold.second
      << " ms, thresholds " << t.first << "/" << t.second << ", output delay " << timing.first << " period "
      << timing.second;
    return o.str();
}

// ---- The host: the engine's output calls go to the real output ------------------

struct WatchdogTrip {};

// The recorded SendInput, optionally doubled for the balance check's own test.
class BenchOutputSystem : public FakeOutputSystem {
public:
    bool doubled = false;
    UINT Send(UINT count, INPUT* inputs, int size) override {
        // The extra call records the same inputs again, so a key-down arrives twice and
        // ParseOutput throws "down twice".
        if (doubled) FakeOutputSystem::Send(count, inputs, size);
        return FakeOutputSystem::Send(count, inputs, size);
    }
};

bool g_trace = false;
// Takes away the one engine tick of tolerance in OnOutputStart, except for functions whose hold
// time is zero.
bool g_strictTiming = false;
bool Tracing() { return g_trace; }

// CheckHost refers to a Bench while Bench holds a CheckHost by value. The host methods that lead
// into the bench are therefore defined after the Bench class.
class Bench;

// Stands between engine and output. It counts the engine's calls for the watchdog, notes which
// owners have an output running, and passes play and stop calls on to the real output.
class CheckHost : public EngineHost {
public:
    CheckHost(Bench& bench, OrvKeyMse& out, const BenchFaults& faults) : bench_(bench), out_(out), faults_(faults) {}

    bool PlayKeys(const void* owner, const uint8_t keys[4], bool repeat, bool toggle, bool tap, int32_t duty,
                  uint32_t delayMs, uint32_t periodMs) override;
    bool PlayMouse(const void* owner, int32_t speedX, int32_t speedY, const bool buttons[5], int32_t absX,
                   int32_t absY, int32_t hWheel, int32_t vWheel, bool repeat, bool toggle, bool tap, int32_t duty,
                   bool confine, bool centre, uint32_t delayMs, uint32_t periodMs) override;
    bool StopAction(const void* owner, bool delayed) override {
        Count();
        Trace(delayed ? "stop delayed" : "stop", owner);
        // The owner leaves live even when the fault swallows the stop below. live thus shows what
        // the engine asked for, and the recorded key state shows what really happened, so a lost
        // stop can be told from a missing one.
        live.erase(owner);
        if (faults_.dropFirstStop && !droppedStop_) {
            droppedStop_ = true;
            return true;
        }
        return out_.StopAction(owner, delayed);
    }
    // A query that starts and stops nothing; it is not counted towards the watchdog.
    bool HasAction(const void* owner) override { return out_.HasAction(owner); }
    bool PlayProfileSound(int) override {
        Count();
        return true;
    }
    // Reports success to the engine without starting a program.
    bool LaunchProgram(uint32_t) override {
        Count();
        return true;
    }
    void NotifyPage(Profile*, Page* page) override {
        Count();
        if (Tracing()) std::printf("      host: page %ls\n", page ? page->name.c_str() : L"-");
        // Part of Bench::Epoch: a page notice makes the tracks begun before it unfit for the
        // timing and cycle checks.
        ++pageNotices;
    }

    // The watchdog limit holds for one step. Without the reset, a long scenario would reach it by
    // its mere length.
    void BeginStep() { calls_ = 0; }
    void Trace(const char* what, const void* owner) {
        if (Tracing()) std::printf("      host: %s %p\n", what, owner);
    }

    std::set<const void*> live;  // owners whose action was started and not stopped
    uint64_t pageNotices = 0;

private:
    // With a limit of 100 the 101st call throws, and the 102nd passes again because the test is
    // for equality.
    void Count() {
        // Once: the calls the engine makes while the throw unwinds it must
        // not throw again.
        if (++calls_ == faults_.watchdogCalls + 1) throw WatchdogTrip{};
    }
    void Started(const void* owner);

    Bench& bench_;
    OrvKeyMse& out_;
    const BenchFaults& faults_;
    size_t calls_ = 0;
    bool droppedStop_ = false;
};

// The engine's clock: the bench's time, or twice as fast for the clock fault.
DWORD g_engineNow = 0;
// The callback takes no argument, so the time it returns has to be global. Advance sets it anew
// with each 5 ms step.
DWORD WINAPI BenchClock() { return g_engineNow; }

// Thrown by the checks to end the run at the first broken rule. It can start inside a host
// callback and then passes through the engine's own call before RunAll catches it.
struct CheckFailed {
    std::string invariant, detail;
};

// One pressed element of one pad group, followed from its press.
struct Track {
    int joy = -1;             // the joystick that pressed it
    bool clean = true;        // no other joystick of the group touched it
    uint64_t pressTick = 0;   // engine ticks completed before the press
    uint64_t epoch = 0;       // configuration and page changes before the press
    // Read from the engine before the event is sent. Its page and cycle position are the starting
    // point for CheckLate and CheckCycle.
    GroupView before{};
    std::set<const void*> idleAtPress;  // functions not active before the press
    std::set<const void*> started;      // outputs started since the press
};

// One run of one scenario. The step methods change the joystick model, send the matching engine
// event, run the checks that belong to that event and let time pass. Checks that need quiet wait
// until the longest configured time has gone by.
class Bench {
public:
    Bench(const Scenario& s, const BenchFaults& faults)
        : s_(s), faults_(faults), out_(std::make_unique<OrvKeyMse>(&target_, sys_)),
          host_(*this, *out_, faults), engine_(std::make_unique<RunProfile>(&host_)), probe_(*engine_) {
        // The base is not zero, and the fast and slow clock faults in Advance are worked out
        // relative to this same number.
        sys_.now = 1000000;
        sys_.doubled = faults.doubleSendInput;
        now_ = sys_.now;
        // Set before the engine gets the clock, which would otherwise still show the time of the
        // bench before.
        g_engineNow = now_;
        out_->SetPreview(false);
        engine_->SetClock(&BenchClock);
        // When the map cannot be opened the pad checks return at once, and the rest of the
        // scenario still runs.
        padOpen_ = engine_->padMap.OpenForWriting();
        BuildProfile();
        for (int32_t id : s.joystickIds) {
            Joystick j;
            j.id = id;
            joys_.push_back(j);
        }
        tracked_ = TrackedCodes();
    }
    ~Bench() {
        // Nothing may outlive a failed case: drain quietly.
        try {
            // Disarm calls back into the host, which can throw, and an exception that left the
            // destructor would end the process. The engine also has to go before out_ and host_,
            // which it still uses while it disarms.
            engine_->Disarm();
            out_->StopAll();
        } catch (...) {
        }
        if (padOpen_) engine_->padMap.CloseMap();
        engine_.reset();
        out_->Stop();
    }

    Failure RunAll() {
        Failure f;
        // Becomes Failure::step, counted from 0. A failed load reports 0, and a failure in the
        // closing disarm reports the number of steps, one past the last.
        size_t i = 0;
        try {
            // The load gets its own watchdog allowance, as does the closing disarm below.
            host_.BeginStep();
            if (!engine_->Load(profile_.get())) throw CheckFailed{"load", "the profile did not load"};
            for (i = 0; i < s_.steps.size(); ++i) {
                host_.BeginStep();
                if (Tracing()) std::printf("  step %zu: %s\n", i + 1, DescribeStep(s_, s_.steps[i]).c_str());
                Apply(s_.steps[i]);
                CheckRest();
            }
            host_.BeginStep();
            engine_->Disarm();
            // Runs before StopAll, so that it judges the engine's own stops. Only then is the
            // output cleared, and whatever is still down after that is a fault of the output side.
            CheckReleased("disarm at the end");
            out_->StopAll();
            ParseOutput();
            CheckOutputClear("disarm at the end");
        } catch (const CheckFailed& c) {
            f.failed = true;
            f.invariant = c.invariant;
            f.detail = c.detail;
            f.step = i;
        } catch (const WatchdogTrip&) {
            f.failed = true;
            f.invariant = "watchdog";
            f.detail = "more than " + std::to_string(faults_.watchdogCalls) + " engine calls to the host in one step";
            f.step = i;
        }
        return f;
    }

    // Called by the host on the start of an output.
    void OnOutputStart(const void* owner) {
        // The host knows an output by its owner pointer alone, so the bound functions are searched
        // for the element and the joystick ID behind it.
        const ElementTrigger* element = nullptr;
        BoundView view{};
        probe_.ForEachBound([&](const ElementTrigger& e, const BoundView& b) {
            if (b.owner == owner) {
                element = &e;
                view = b;
            }
        });
        if (!element) return;
        const int32_t group = GroupOfId(view.source);
        auto it = tracks_.find({element->code, group});
        // Stick and hat elements have no track, nor has an element the bench did not see pressed;
        // their starts are not timed.
        if (it == tracks_.end()) return;
        Track& t = it->second;
        // Noted even if the timing is not judged below. CheckLate uses the set to tell a late
        // start from one that has happened.
        t.started.insert(owner);
        int k = 0;
        if (!TimingEligible(*element, *view.function, t, owner, k)) return;
        const uint64_t ticks = ticks_ - t.pressTick;
        // A zero hold time may already be met at the press.
        const bool zeroHold = view.function->fields.holdSelect != 0 && view.function->page->holdTime1 == 0;
        // A delay of 250 ms gives k = 3. Normally a start after 2 ticks still passes (2 + 1 is not
        // below 3) and one after 1 tick fails; with strict timing the start after 2 ticks fails
        // too.
        if (ticks + (g_strictTiming && !zeroHold ? 0 : 1) < static_cast<uint64_t>(k))
            throw CheckFailed{"timing-early", DescribeFunction(PlanOf(*view.function)) + " started " +
                                                  std::to_string(ticks) + " engine ticks after the press, expected " +
                                                  std::to_string(k)};
    }

private:
    // ---- Profile -----------------------------------------------------------------

    void BuildProfile() {
        // Pages and functions keep the order of the plan, because the configuration steps address
        // them by index. The back pointers to profile and page are set by hand here, and the
        // checks read f.page for the hold time.
        profile_ = std::make_unique<Profile>();
        profile_->startPage = s_.profile.startPage;
        for (const PagePlan& pp : s_.profile.pages) {
            auto page = std::make_unique<Page>();
            page->profile = profile_.get();
            page->name = pp.name;
            page->SetWords(pp.words);
            for (const FunctionPlan& fs : pp.functions) AddFunction(*page, fs);
            profile_->pages.push_back(std::move(page));
        }
    }
    static void AddFunction(Page& page, const FunctionPlan& w) {
        auto f = std::make_unique<Function>();
        f->page = &page;
        // The trigger is set here and not in StoreWords, so an in-place change leaves the function
        // on its element.
        f->SetTrigger(w.trigger);
        StoreWords(*f, w);
        page.functions.push_back(std::move(f));
    }
    // As the configuration's update does: the trigger stays; other kinds keep
    // the parameters they had.
    static void StoreWords(Function& f, const FunctionPlan& w) {
        // The action goes in first, as the kind test below reads f.fields and has to see the new
        // kind.
        f.SetAction(w.action);
        f.SetTiming(w.timing);
        f.SetLinks(w.links);
        f.launchCode = w.launchCode;
        if (f.fields.kind == KindKeys) f.StoreKeySets(w.params);
        else if (f.fields.kind == KindMouse) f.StoreMouseBlocks(w.params, w.position);
    }
    // The way back from a live function to a plan, so failure texts and scenario listings share
    // DescribeFunction. It reads the current words, including those of an earlier light change.
    static FunctionPlan PlanOf(const Function& f) {
        FunctionPlan s;
        s.trigger = f.trigger;
        s.action = f.action;
        s.links = f.links;
        for (int i = 0; i < 3; ++i) s.params[i] = f.params[i];
        s.position = f.position;
        s.launchCode = f.launchCode;
        s.timing = f.timing;
        return s;
    }

    // An element that a function presses by itself can be active while no joystick holds it. The
    // joystick model cannot say when it should rest, so the timing, cycle and per-element rest
    // checks leave it out.
    bool IsSpecialTarget(uint32_t code) const {
        for (const auto& p : profile_->pages)
            for (const auto& f : p->functions)
                if (f->fields.special == SpecialPress && f->link.targetCode == code) return true;
        return false;
    }
    // A link counts only if the action selects it. The generator sometimes fills the first
    // modifier link without selecting it, and such a button is still an ordinary one.
    bool IsModifier(uint32_t code) const {
        for (const auto& p : profile_->pages)
            for (const auto& f : p->functions) {
                if ((f->fields.modifierSelect & SelectFirst) && f->link.modifier1Code == code) return true;
                if ((f->fields.modifierSelect & SelectSecond) && f->link.modifier2Code == code) return true;
            }
        return false;
    }
    // The pad group of a joystick ID: its own when a page has its pad index.
    int32_t GroupOfId(int32_t id) const {
        // With pages for pads -1 and 2, ID 2 forms group 2, while IDs 0, 1 and 3 fall into the
        // shared group -1. The answer comes from the current pages, so a light page change can
        // move a joystick to another group.
        if (id < 0 || id > 3) return -1;
        for (const auto& p : profile_->pages)
            if (p->padIndex == id) return id;
        return -1;
    }
    uint32_t SettleMs() const {
        // Adds the largest value of each kind, even if they belong to different functions. Hold
        // times 200/400, a delay of 300 and an output delay of 50 give 400 + 300 + 50 + 400 = 1150
        // ms.
        uint32_t hold = 0, delay = 0, outDelay = 0;
        for (const auto& p : profile_->pages) {
            hold = std::max<uint32_t>(hold, std::max(p->holdTime1, p->holdTime2));
            outDelay = std::max<uint32_t>(outDelay, p->outputDelay);
            for (const auto& f : p->functions) delay = std::max<uint32_t>(delay, f->delayMs);
        }
        return hold + delay + outDelay + 400;
    }
    // Both counters only grow, so an equal sum means that neither a configuration change nor a
    // page notice came in between.
    uint64_t Epoch() const { return configChanges_ + host_.pageNotices; }

    // ---- Time ---------------------------------------------------------------------

    void Advance(uint32_t ms) {
        // Time moves in 5 ms steps, so ms is rounded up to a multiple of 5. phase_ carries over
        // between calls: seven polls of 15 ms make 105 ms, which is one engine tick with 5 ms left
        // over.
        for (uint32_t t = 0; t < ms; t += 5) {
            now_ += 5;
            sys_.now = now_;
            // 200 ms into the run the fast clock reads 400 and the slow one 100. ticks_ keeps
            // following the true time, and that gap is what the timing checks can notice.
            g_engineNow = faults_.fastEngineClock   ? 1000000 + 2 * (now_ - 1000000)
                          : faults_.slowEngineClock ? 1000000 + (now_ - 1000000) / 2
                                                    : now_;
            phase_ += 5;
            if (phase_ >= 100) {
                phase_ = 0;
                // Counted before OnTimer runs, so an output started inside this tick already sees
                // it: a press at count 4 that fires on the next tick has a difference of 1.
                ++ticks_;
                if (Tracing()) std::printf("    engine tick %llu at %u ms\n", static_cast<unsigned long long>(ticks_), now_ - 1000000);
                engine_->OnTimer();
                // Has to follow OnTimer, or a start that is due in this very tick would be
                // reported as late.
                CheckLate();
            }
            out_->Tick();
            ParseOutput();
        }
    }

    // ---- The output boundary -----------------------------------------------------

    void ParseOutput() {
        if (sys_.CallCount() == 0) return;
        // The recorded calls are taken out and cleared, so that each input changes the key state
        // once.
        auto calls = sys_.Calls();
        sys_.Clear();
        for (size_t c = 0; c < calls.size(); ++c) {
            for (const INPUT& in : calls[c]) {
                if (in.type == INPUT_KEYBOARD) {
                    const bool up = (in.ki.dwFlags & KEYEVENTF_KEYUP) != 0;
                    const uint8_t vk = static_cast<uint8_t>(in.ki.wVk);
                    // True for a key-down while the key is down and for a key-up while it is up.
                    // With up false and keyDown_ true, both sides are true and the check fails.
                    if (keyDown_[vk] == !up)
                        throw CheckFailed{"balance", std::string("key ") + Hex(vk) + (up ? " up twice" : " down twice")};
                    keyDown_[vk] = !up;
                } else if (in.type == INPUT_MOUSE) {
                    const DWORD f = in.mi.dwFlags;
                    // The first three buttons have flags of their own. The other two share the X
                    // flags, so their zeros here are not used.
                    const DWORD downs[5] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_RIGHTDOWN, 0, 0};
                    const DWORD ups[5] = {MOUSEEVENTF_LEFTUP, MOUSEEVENTF_MIDDLEUP, MOUSEEVENTF_RIGHTUP, 0, 0};
                    for (int b = 0; b < 5; ++b) {
                        bool isDown, isUp;
                        if (b < 3) {
                            isDown = (f & downs[b]) != 0;
                            isUp = (f & ups[b]) != 0;
                        } else {
                            // Index 3 goes with mouseData 1 and index 4 with 2. The field can
                            // carry other data as well, which is why an X flag is required too.
                            const bool mine = in.mi.mouseData == static_cast<DWORD>(b - 2);
                            isDown = mine && (f & MOUSEEVENTF_XDOWN);
                            isUp = mine && (f & MOUSEEVENTF_XUP);
                        }
                        if (isDown) {
                            if (buttonDown_[b]) throw CheckFailed{"balance", "mouse button " + std::to_string(b) + " down twice"};
                            buttonDown_[b] = true;
                        }
                        if (isUp) {
                            if (!buttonDown_[b]) throw CheckFailed{"balance", "mouse button " + std::to_string(b) + " up twice"};
                            buttonDown_[b] = false;
                        }
                    }
                }
            }
        }
    }

    void CheckOutputClear(const std::string& when) {
        // Callers run ParseOutput first; events still waiting in the recorder would not be in
        // keyDown_ yet.
        for (int vk = 0; vk < 256; ++vk)
            if (keyDown_[vk]) throw CheckFailed{"released-output", "key " + Hex(static_cast<uint32_t>(vk)) + " still down after " + when};
        for (int b = 0; b < 5; ++b)
            if (buttonDown_[b]) throw CheckFailed{"released-output", "mouse button " + std::to_string(b) + " still down after " + when};
    }

    // After ReleaseAll or Disarm: the engine has stopped every output it
    // started and no function or press state is left active, latched or not.
    void CheckReleased(const std::string& when) {
        // live covers the output side, and the two passes below cover the state inside the engine:
        // first the bound functions, then the elements for each joystick ID from -1 to 3.
        if (!host_.live.empty()) throw CheckFailed{"released", LiveText() + " still playing after " + when};
        probe_.ForEachBound([&](const ElementTrigger&, const BoundView& b) {
            if (b.active || b.latched)
                throw CheckFailed{"released", DescribeFunction(PlanOf(*b.function)) + " (page " + std::to_string(b.page) +
                                                  ") still " + (b.latched ? "latched" : "active") + " after " + when};
            if (b.modifierHeld)
                throw CheckFailed{"released", DescribeFunction(PlanOf(*b.function)) + " (page " + std::to_string(b.page) +
                                                  ") still sees its modifier held after " + when};
        });
        // Goes over all elements, not just the tracked ones, so a stick or hat direction left
        // pressed is found too.
        for (const auto& e : engine_->Elements())
            for (int32_t id = -1; id <= 3; ++id) {
                const GroupView g = EngineProbe::Group(*e, id);
                if (g.active || g.heldAsModifier)
                    throw CheckFailed{"released", ElementName(e->code) + " still pressed" +
                                                      (g.heldAsModifier ? " as a modifier" : "") + " for joystick ID " +
                                                      std::to_string(id) + " after " + when};
            }
    }

    // Describes the running outputs, or a single one if only is given. An owner that no bound
    // function claims adds nothing, and if no text comes together the general wording is returned.
    std::string LiveText(const void* only = nullptr) {
        std::string text;
        for (const void* owner : host_.live) {
            if (only && owner != only) continue;
            probe_.ForEachBound([&](const ElementTrigger&, const BoundView& b) {
                if (b.owner == owner) text += (text.empty() ? "" : "; ") + DescribeFunction(PlanOf(*b.function));
            });
        }
        return text.empty() ? "an output of an unbound function" : text;
    }

    // ---- Rest ------------------------------------------------------------------------

    bool MayStayActive(const BoundView& b) const {
        if (b.latched) return true;
        // A hold-group function may stay active without output.
        return b.function->fields.holdSelect != 0 && b.step == -1 && b.outputStep == -1;
    }

    void CheckRest() {
        const uint32_t settle = SettleMs();
        // After a configuration change, everything waits for one settle time before rest is
        // judged.
        if (now_ - lastConfigMs_ < settle) return;
        // Elements with page-independent presses, one at a time.
        for (uint32_t code : tracked_) {
            // The engine itself may be pressing this element, so a joystick at rest proves
            // nothing.
            if (IsSpecialTarget(code)) continue;
            const ElementTrigger* e = probe_.Element(code);
            for (int32_t group = -1; group <= 3; ++group) {
                // A pad without a page of its own is part of the shared group.
                if (GroupOfId(group) != group) continue;
                bool idle = true;
                for (const Joystick& j : joys_)
                    if (GroupOfId(j.id) == group && j.Presses(code)) idle = false;
                // An element that was never pressed or released has no entry and is judged without
                // a wait.
                auto last = lastChange_.find({code, group});
                if (!idle || (last != lastChange_.end() && now_ - last->second < settle)) continue;
                // Looks at each page entry of the element, so that a function left active on a
                // page that is no longer current is found as well.
                for (int p = 0; p < e->PageEntries(); ++p)
                    probe_.ForEachBoundOn(*e, p, group, [&](const BoundView& b) {
                        if (!b.active || GroupOfId(b.source) != group) return;
                        // A latched function may keep its output. A hold function waiting without
                        // a step may stay active, but fails as soon as it has an output running.
                        if (!MayStayActive(b) || (host_.live.count(b.owner) && !b.latched))
                            throw CheckFailed{"rest-element", DescribeFunction(PlanOf(*b.function)) + " (page " +
                                                                  std::to_string(p) + ") active" +
                                                                  (host_.live.count(b.owner) ? " with output" : "") +
                                                                  " although " + ElementName(code) + " is at rest"};
                    });
                const GroupView g = EngineProbe::Group(*e, group);
                if (g.heldAsModifier)
                    throw CheckFailed{"rest-element", ElementName(code) + " still held as a modifier for group " +
                                                          std::to_string(group) + " although it is at rest"};
            }
        }
        // Everything at rest.
        for (const Joystick& j : joys_)
            if (!j.AtRest()) return;
        // Stick and hat moves are not in lastChange_, so this second part waits on the time of the
        // last input of any kind.
        if (now_ - lastInputMs_ < settle) return;
        // From here on, what the latched functions account for is gathered first, and anything
        // beyond that is a failure.
        std::set<const void*> allowed;
        std::set<uint8_t> allowedKeys;
        bool latchedMouse = false, latchedPress = false;
        probe_.ForEachBound([&](const ElementTrigger&, const BoundView& b) {
            if (!b.latched) return;
            allowed.insert(b.owner);
            const Function& f = *b.function;
            if (f.fields.special == SpecialPress) latchedPress = true;
            if (f.fields.kind == KindMouse) latchedMouse = true;
            // The keys of all steps are allowed, not just those of the step now playing, because
            // the check does not follow the cycle of a latched function.
            for (const KeySet& k : f.keySets)
                for (uint8_t vk : k.keys)
                    if (vk) allowedKeys.insert(vk);
        });
        // A latched element press holds its target by design.
        if (latchedPress) return;
        for (const void* owner : host_.live)
            if (!allowed.count(owner))
                throw CheckFailed{"rest", LiveText(owner) + " playing with every input at rest"};
        // The first part looked at tracked elements group by group. This pass also covers
        // functions on axes X and Y, the stick and the hat.
        probe_.ForEachBound([&](const ElementTrigger&, const BoundView& b) {
            if (b.active && !MayStayActive(b))
                throw CheckFailed{"rest", DescribeFunction(PlanOf(*b.function)) + " (page " + std::to_string(b.page) +
                                              ") active with every input at rest"};
            // A modifier flag stands for a held modifier button.
            if (b.modifierHeld)
                throw CheckFailed{"rest", DescribeFunction(PlanOf(*b.function)) + " (page " + std::to_string(b.page) +
                                              ") sees its modifier held with every input at rest"};
        });
        for (const auto& e : engine_->Elements())
            for (int32_t id = -1; id <= 3; ++id)
                if (EngineProbe::Group(*e, id).heldAsModifier)
                    throw CheckFailed{"rest", ElementName(e->code) + " held as a modifier with every input at rest"};
        for (int vk = 0; vk < 256; ++vk)
            if (keyDown_[vk] && !allowedKeys.count(static_cast<uint8_t>(vk)))
                throw CheckFailed{"rest", "key " + Hex(static_cast<uint32_t>(vk)) + " down with every input at rest"};
        // Which buttons a latched mouse function holds is not worked out here, so the button check
        // is dropped while one is latched.
        if (!latchedMouse)
            for (int b = 0; b < 5; ++b)
                if (buttonDown_[b])
                    throw CheckFailed{"rest", "mouse button " + std::to_string(b) + " down with every input at rest"};
    }

    // ---- Timing ---------------------------------------------------------------------

    // Whether the start of f on e follows from the press alone, and after how
    // many engine ticks (k): a delay ends when more than delayMs have been
    // counted, a hold time when at least holdTime1 have.
    bool TimingEligible(const ElementTrigger& e, const Function& f, const Track& t, const void* owner, int& k) const {
        // Rules out what blurs the start of the wait: a second joystick on the element, a page or
        // configuration change since the press, an element already active before it, and a
        // function that was already running.
        if (!t.clean || t.epoch != Epoch() || t.before.active || !t.idleAtPress.count(owner)) return false;
        if (IsSpecialTarget(e.code) || IsModifier(e.code)) return false;
        const ActionFields& a = f.fields;
        if (a.kind != KindKeys && a.kind != KindMouse) return false;
        // These modes start on release, so the press gives them no due time.
        if (a.outputMode == ModeOnRelease || a.outputMode == ModeLatchOnRelease) return false;
        // Each of these makes the start depend on more than the press and the time passed, such as
        // a second button or the position in a cycle.
        if (a.thresholdSelect || a.modifierSelect || a.cycleSelect || a.special) return false;
        if (a.holdSelect == 0 && f.delayMs > 0) {
            // At 100 ms per tick a delay of 200 needs 3 ticks, because two of them count exactly
            // 200 and that is not yet more. 250 also gives 3.
            k = f.delayMs / 100 + 1;
            return true;
        }
        if (a.holdSelect == SelectFirst && f.delayMs == 0) {
            // Rounds up, since reaching the hold time is enough: 200 gives 2 and 250 gives 3. A
            // hold time of 0 gives 1 rather than 0.
            k = std::max(1, (f.page->holdTime1 + 99) / 100);
            return true;
        }
        return false;
    }

    void CheckLate() {
        for (auto& entry : tracks_) {
            const uint32_t code = entry.first.first;
            Track& t = entry.second;
            const ElementTrigger* e = probe_.Element(code);
            // Tracks stored in the map have a valid joystick index; FollowPresses sets it before
            // it stores them.
            const int32_t id = joys_[static_cast<size_t>(t.joy)].id;
            const GroupView g = EngineProbe::Group(*e, id);
            // After a page change the functions listed for the old page no longer have to start.
            if (g.page != t.before.page) continue;
            probe_.ForEachBoundOn(*e, g.page, id, [&](const BoundView& b) {
                int k = 0;
                if (!TimingEligible(*e, *b.function, t, b.owner, k)) return;
                // With k = 3 the third tick after the press is still in time, and the fourth one
                // throws.
                if (!t.started.count(b.owner) && ticks_ - t.pressTick > static_cast<uint64_t>(k))
                    throw CheckFailed{"timing-late", DescribeFunction(PlanOf(*b.function)) + " not started " +
                                                         std::to_string(ticks_ - t.pressTick) +
                                                         " engine ticks after the press, expected " + std::to_string(k)};
            });
        }
    }

    // ---- Input steps ---------------------------------------------------------------

    struct Before {
        std::map<uint32_t, GroupView> groups;  // tracked elements for the joystick's ID
        std::map<uint32_t, bool> pressed;       // tracked elements pressed by anyone of the group
        std::map<uint32_t, bool> mine;           // ... by this joystick
    };

    // Has to run before the model or the engine changes. The group views come from the engine,
    // while pressed and mine come from the joystick model.
    Before Snapshot(int joy) {
        Before b;
        const Joystick& j = joys_[static_cast<size_t>(joy)];
        const int32_t group = GroupOfId(j.id);
        for (uint32_t code : tracked_) {
            b.groups[code] = EngineProbe::Group(*probe_.Element(code), j.id);
            bool any = false;
            for (const Joystick& o : joys_)
                if (GroupOfId(o.id) == group && o.Presses(code)) any = true;
            b.pressed[code] = any;
            b.mine[code] = j.Presses(code);
        }
        return b;
    }

    // Presses and releases of the tracked elements by this joystick.
    void FollowPresses(int joy, const Before& before) {
        // Runs after the model has changed but before the event is sent. An output can start
        // inside that event, and OnOutputStart must find the track already there.
        const Joystick& j = joys_[static_cast<size_t>(joy)];
        const int32_t group = GroupOfId(j.id);
        for (uint32_t code : tracked_) {
            const bool nowMine = j.Presses(code);
            if (nowMine == before.mine.at(code)) continue;
            // Noted for a second joystick's press as well, so the rest check waits a full settle
            // time after the last change of the group.
            lastChange_[{code, group}] = now_;
            auto key = std::make_pair(code, group);
            if (nowMine) {
                if (before.pressed.at(code)) {
                    auto it = tracks_.find(key);
                    // The element was already down, so the engine sees no fresh press. The track
                    // of the first joystick stays, but its timing and cycle can no longer be
                    // predicted.
                    if (it != tracks_.end()) it->second.clean = false;
                    continue;
                }
                Track t;
                t.joy = joy;
                t.pressTick = ticks_;
                t.epoch = Epoch();
                t.before = before.groups.at(code);
                const ElementTrigger* e = probe_.Element(code);
                for (int p = 0; p < e->PageEntries(); ++p)
                    probe_.ForEachBoundOn(*e, p, j.id, [&](const BoundView& b) {
                        // Functions still active from before, latched ones for example, are left
                        // out, since this press does not start them.
                        if (!b.active) t.idleAtPress.insert(b.owner);
                    });
                tracks_[key] = t;
            }
        }
    }

    // An axes or slider event carries the whole axis state of its ID: from a
    // second joystick with the same ID it presses or releases the first one's
    // axis halves too, so their tracks no longer follow one press.
    void SpoilSameId(int joy, std::initializer_list<uint32_t> codes) {
        // Example: J0 and J1 share ID 0 and J0 holds Z at 400. When J1 moves its stick, the axes
        // event carries J1's own Z of 0 and so lets go of the half J0 is holding.
        const int32_t id = joys_[static_cast<size_t>(joy)].id;
        for (auto& entry : tracks_)
            for (uint32_t code : codes)
                if (entry.first.first == code && entry.second.joy != joy &&
                    joys_[static_cast<size_t>(entry.second.joy)].id == id)
                    entry.second.clean = false;
    }

    // After the event: releases end their tracks, checking the press cycle.
    void EndPresses(int joy, const Before& before) {
        const Joystick& j = joys_[static_cast<size_t>(joy)];
        const int32_t group = GroupOfId(j.id);
        for (uint32_t code : tracked_) {
            // Goes on only if this joystick held the element before the step and does not hold it
            // now.
            if (!before.mine.at(code) || j.Presses(code)) continue;
            bool anyLeft = false;
            for (const Joystick& o : joys_)
                if (GroupOfId(o.id) == group && o.Presses(code)) anyLeft = true;
            auto it = tracks_.find({code, group});
            if (it == tracks_.end()) continue;
            // The press is complete when the joystick that began it lets go and nobody else in the
            // group still holds the element. Any other release leaves the track in place but marks
            // it unclean.
            if (it->second.joy == joy && !anyLeft) {
                CheckCycle(code, it->second);
                tracks_.erase(it);
            } else {
                it->second.clean = false;
            }
        }
    }

    // One completed press moves the press cycle on by exactly one position.
    void CheckCycle(uint32_t code, const Track& t) {
        // The same guards as in TimingEligible, except that here the whole element is judged and
        // not a single function.
        if (!t.clean || t.epoch != Epoch() || t.before.active) return;
        if (IsSpecialTarget(code) || IsModifier(code)) return;
        const ElementTrigger* e = probe_.Element(code);
        const int32_t id = joys_[static_cast<size_t>(t.joy)].id;
        const GroupView after = EngineProbe::Group(*e, id);
        const int p = t.before.page;
        // The cycle position is kept per page, so a press that ended on another page cannot be
        // compared.
        if (after.page != p || p < 0 || p >= e->PageEntries()) return;
        const int32_t total = EngineProbe::CycleTotalA(*e, p);
        if (total <= 0) return;
        bool simple = true;
        probe_.ForEachBoundOn(*e, p, id, [&](const BoundView& b) {
            // One function in the cycle whose steps depend on a delay, a latch or a missing kind
            // makes the whole element unpredictable.
            const Function& f = *b.function;
            const Flags fl(f.fields);
            // A press cancelled in its delay and the press that ends a latch
            // do not walk the cycle.
            if (fl.pc && (f.delayMs || fl.latchMode || f.fields.kind == 0)) simple = false;
        });
        if (!simple) return;
        // A stored position outside the cycle counts as 0. With a total of 6, position 5 leads to
        // 0, while 6 or -1 is read as 0 and leads to 1.
        const int32_t from = t.before.cycleA >= total || t.before.cycleA < 0 ? 0 : t.before.cycleA;
        const int32_t expected = (from + 1) % total;
        if (after.cycleA != expected)
            throw CheckFailed{"cycle", ElementName(code) + " on page " + std::to_string(p) + ": press cycle of " +
                                           std::to_string(total) + " went from " + std::to_string(t.before.cycleA) +
                                           " to " + std::to_string(after.cycleA) + " in one press, expected " +
                                           std::to_string(expected)};
    }

    // ---- Virtual pad ---------------------------------------------------------------

    PadSlot Slot(int32_t id) const { return ReadSlot(engine_->padMap.View()->slots[id < 0 ? 0 : id]); }

    // An element can be active because of another joystick in the same group; that does not take
    // the input away from this ID.
    static bool ActiveFor(const GroupView& g, int32_t id) { return g.active && g.source == id; }

    void CheckPadButtons(int joy, const Before& before, uint64_t noticesBefore) {
        // A page notice during the event means the earlier element state belongs to another page,
        // so the comparison is skipped.
        if (!padOpen_ || host_.pageNotices != noticesBefore) return;
        const Joystick& j = joys_[static_cast<size_t>(joy)];
        const PadSlot slot = Slot(j.id);
        for (int n = 1; n <= kButtons; ++n) {
            const uint32_t code = static_cast<uint32_t>(n) * 0x10000u;
            // Held buttons alone are compared; nothing is said here about the pad bit of a
            // released one.
            if (IsSpecialTarget(code) || !j.held.count(n)) continue;
            const GroupView& b = before.groups.at(code);
            const GroupView a = EngineProbe::Group(*probe_.Element(code), j.id);
            // Consumed: active for this joystick when the event came, or
            // made active by it.
            const bool consumed = b.active ? b.source == j.id : ActiveFor(a, j.id);
            // Button 1 is bit 0, so button 3 is read from bit 2.
            const bool onPad = (slot.buttons >> (n - 1)) & 1u;
            // Exactly one of the two has to hold: a button taken by a function is hidden from the
            // pad, and a free one shows on it. Equal values mean both or neither.
            if (consumed == onPad)
                throw CheckFailed{"pad-buttons", "button " + std::to_string(n) + " of joystick ID " +
                                                     std::to_string(j.id) + (onPad ? " on" : " off") +
                                                     " the virtual pad while its element is " +
                                                     (consumed ? "taken" : "free")};
        }
    }

    void CheckPadStick(int joy) {
        if (!padOpen_) return;
        const Joystick& j = joys_[static_cast<size_t>(joy)];
        bool taken = false;
        // One active X, Y or stick-direction element for this ID is enough to take both stick axes
        // off the pad.
        for (const auto& e : engine_->Elements()) {
            const uint32_t c = TriggerClass(e->code);
            if (c == trigger::kAxisX || c == trigger::kAxisY || c == trigger::kPair0)
                if (ActiveFor(EngineProbe::Group(*e, j.id), j.id)) taken = true;
        }
        const PadSlot slot = Slot(j.id);
        const StickPos& p = kStick[j.stick];
        // At the centre the expected value is 0,0 either way, so a centred stick cannot show
        // whether it was taken.
        const int32_t x = taken ? 0 : p.x, y = taken ? 0 : p.y;
        if (slot.thumbLX != x || slot.thumbLY != y)
            throw CheckFailed{"pad-stick", "left stick of joystick ID " + std::to_string(j.id) + " reads " +
                                               std::to_string(slot.thumbLX) + "," + std::to_string(slot.thumbLY) +
                                               " on the virtual pad, expected " + std::to_string(x) + "," +
                                               std::to_string(y) + (taken ? " (taken)" : " (free)")};
    }

    void SendButtons(int joy, int changed, bool down) {
        Joystick& j = joys_[static_cast<size_t>(joy)];
        // A state is 3 for a held button, 2 for one just pressed, 1 for one just released and 0
        // for the rest. changed is 0 when nothing changed.
        uint8_t states[32] = {};
        int32_t values[32] = {};
        for (int n : j.held) {
            states[n - 1] = 3;
            values[n - 1] = kFull;
        }
        if (changed) {
            // Runs after the loop above, so the pressed button, which is already in held, changes
            // from 3 to 2.
            states[changed - 1] = down ? 2 : 1;
            values[changed - 1] = down ? kFull : 0;
        }
        uint32_t mask = 0;
        // Built from the held set after the change: buttons 1 and 3 give mask 5, and a button just
        // released is no longer in it.
        for (int n : j.held) mask |= 1u << (n - 1);
        // The model already has the button released, but the engine is not told. The rest checks
        // are there to notice the difference.
        if (changed && !down && faults_.dropButtonReleases) return;
        if (Tracing()) std::printf("    event: buttons of ID %d: mask %x, button %d %s at %u ms\n", j.id, mask, changed, down ? "down" : "up", now_ - 1000000);
        engine_->OnButton(j.id, mask, states, values);
        // Clears the slot after the engine has written it, so CheckPadButtons finds a free held
        // button missing from the pad.
        if (faults_.padLosesButtons && padOpen_) engine_->padMap.View()->slots[j.id < 0 ? 0 : j.id].buttons = 0;
    }

    void SendAxes(const Joystick& j) {
        // One event carries X, Y and Z together, so a stick move sends the current Z again and a Z
        // move the current stick position.
        const StickPos& p = kStick[j.stick];
        if (Tracing()) std::printf("    event: axes of ID %d: %d,%d z %d at %u ms\n", j.id, p.x, p.y, j.z, now_ - 1000000);
        engine_->OnXYZRot(j.id, p.x, p.y, j.z, 0, 0, 0);
    }

    void InputStep(const Step& st) {
        const int joy = st.joy;
        Joystick& j = joys_[static_cast<size_t>(joy)];
        // The order below matters: snapshot, model change, new tracks, engine event, pad check,
        // then the end of tracks. The later stages compare the engine with this snapshot.
        const Before before = Snapshot(joy);
        // Tells CheckPadButtons whether the event itself changed the page.
        const uint64_t notices = host_.pageNotices;
        bool buttonEvent = false;
        switch (st.kind) {
            case StepKind::Button: {
                const bool down = st.b != 0;
                const bool was = j.held.count(st.a) != 0;
                if (down) j.held.insert(st.a);
                else j.held.erase(st.a);
                FollowPresses(joy, before);
                // Pressing a button that is already held, or releasing a free one, is sent as a
                // plain repeat with no changed button.
                SendButtons(joy, was == down ? 0 : st.a, down);
                buttonEvent = true;
                break;
            }
            case StepKind::Repeat:
                SendButtons(joy, 0, false);
                buttonEvent = true;
                break;
            case StepKind::Stick: {
                // The axes event sent below also carries this joystick's Z, so the Z tracks of
                // others with the same ID are spoiled, not stick tracks.
                SpoilSameId(joy, {kZPos, kZNeg});
                j.stick = st.a;
                const StickPos& p = kStick[j.stick];
                SendAxes(j);
                // A stick move takes two engine events, the axes and then the pair. The pad is
                // compared after both, since either can take the stick.
                engine_->OnPair(j.id, p.x, p.y, 0, 0, p.angle, 0, p.length, 0, 0, 0);
                if (faults_.padLosesSticks && padOpen_) {
                    engine_->padMap.View()->slots[j.id < 0 ? 0 : j.id].thumbLX = 0;
                    engine_->padMap.View()->slots[j.id < 0 ? 0 : j.id].thumbLY = 0;
                }
                CheckPadStick(joy);
                break;
            }
            case StepKind::AxisZ:
                SpoilSameId(joy, {kZPos, kZNeg});
                j.z = st.a;
                FollowPresses(joy, before);
                SendAxes(j);
                break;
            case StepKind::Slider:
                SpoilSameId(joy, {kS0Pos, kS0Neg});
                j.slider = st.a;
                FollowPresses(joy, before);
                engine_->OnSliderTrigger(j.id, j.slider, 0);
                break;
            case StepKind::Hat:
                j.hat = static_cast<uint32_t>(st.a);
                engine_->OnPov(j.id, j.hat, 0, 0, 0, j.hat ? kFull : 0, 0, 0, 0);
                break;
            default: break;
        }
        if (buttonEvent) CheckPadButtons(joy, before, notices);
        // Runs after the event, because CheckCycle needs the position the engine holds once the
        // release has been handled.
        EndPresses(joy, before);
        lastInputMs_ = now_;
        Advance(15);  // one poll interval
    }

    void RestStep() {
        for (size_t k = 0; k < joys_.size(); ++k) {
            const int joy = static_cast<int>(k);
            // InputStep removes the button from held, which ends the loop. The buttons come up one
            // by one, with a poll interval after each.
            while (!joys_[k].held.empty()) {
                Step st;
                st.kind = StepKind::Button;
                st.joy = joy;
                st.a = *joys_[k].held.begin();
                st.b = 0;
                InputStep(st);
            }
            const StepKind kinds[4] = {StepKind::Stick, StepKind::AxisZ, StepKind::Slider, StepKind::Hat};
            const bool moved[4] = {joys_[k].stick != 0, joys_[k].z != 0, joys_[k].slider != 0, joys_[k].hat != 0};
            for (int i = 0; i < 4; ++i) {
                if (!moved[i]) continue;
                Step st;
                // st.a keeps its default, which has to be 0: the centre of the stick and the
                // neutral value of Z, slider and hat.
                st.kind = kinds[i];
                st.joy = joy;
                InputStep(st);
            }
        }
        // Longer than the settle time, so the CheckRest that follows this step does not return
        // early.
        Advance(SettleMs() + 100);
    }

    // ---- Configuration changes ----------------------------------------------------

    Page* PageAt(int32_t i) {
        // Returns null for an index outside the profile, and the step that asked for it is then
        // passed over.
        return i >= 0 && static_cast<size_t>(i) < profile_->pages.size() ? profile_->pages[static_cast<size_t>(i)].get()
                                                                        : nullptr;
    }

    // The light path: release what is active, change in place, re-arm.
    template <class Edit>
    void Light(const std::string& what, Edit edit) {
        if (!faults_.lightWithoutRelease) {
            // The functions are edited in place and stay the same objects, so their outputs have
            // to be stopped while the old settings still describe them.
            engine_->ReleaseAll();
            CheckReleased(what);
            out_->StopAll();
            ParseOutput();
            CheckOutputClear(what);
        } else {
            // The release is left out here but the check stays, so anything active at this moment
            // is reported.
            CheckReleased(what);
        }
        edit();
        engine_->Rearm();
        Changed();
    }
    // The full path: disarm, change, load.
    template <class Edit>
    void Full(const std::string& what, Edit edit) {
        // An edit may destroy a Function the engine is bound to, so the engine has to let go of
        // the profile first and load it again afterwards.
        engine_->Disarm();
        CheckReleased(what);
        out_->StopAll();
        ParseOutput();
        CheckOutputClear(what);
        edit();
        engine_->Load(profile_.get());
        Changed();
    }
    void Changed() {
        // Moves the epoch on. The running tracks are dropped as well, since their functions may
        // have changed or be gone, and the settle wait starts anew.
        ++configChanges_;
        lastConfigMs_ = now_;
        tracks_.clear();
        Advance(5);
    }

    void Apply(const Step& st) {
        switch (st.kind) {
            case StepKind::Button:
            case StepKind::Repeat:
            case StepKind::Stick:
            case StepKind::AxisZ:
            case StepKind::Slider:
            case StepKind::Hat:
                // Steps for a joystick the scenario does not have are ignored.
                if (st.joy < 0 || static_cast<size_t>(st.joy) >= joys_.size()) return;
                InputStep(st);
                return;
            // A step of 3 advances 300 ms, which holds exactly three engine ticks whatever the
            // phase.
            case StepKind::Tick: Advance(static_cast<uint32_t>(st.a) * 100); return;
            case StepKind::Rest: RestStep(); return;
            case StepKind::LightFunction: {
                Page* p = PageAt(st.a);
                // Shrink can take functions out of the profile while later steps keep their old
                // index. A step that then points past the end does nothing.
                if (!p || st.b < 0 || static_cast<size_t>(st.b) >= p->functions.size()) return;
                Function* f = p->functions[static_cast<size_t>(st.b)].get();
                Light("a light function change", [&] { StoreWords(*f, st.function); });
                return;
            }
            case StepKind::LightPage: {
                Page* p = PageAt(st.a);
                if (!p) return;
                Light("a light page change", [&] { p->SetWords(st.words); });
                return;
            }
            case StepKind::LightStart: {
                Page* p = PageAt(st.a);
                if (!p) return;
                // The start page is stored by name, so the index is turned into the name of the
                // page.
                Light("a light start-page change", [&] { profile_->startPage = p->name; });
                return;
            }
            case StepKind::FullAdd: {
                Page* p = PageAt(st.a);
                if (!p) return;
                Full("a full function add", [&] { AddFunction(*p, st.function); });
                return;
            }
            case StepKind::FullRemove: {
                Page* p = PageAt(st.a);
                if (!p || st.b < 0 || static_cast<size_t>(st.b) >= p->functions.size()) return;
                // Erasing the entry destroys the Function, and the ones behind it move down by one
                // index.
                Full("a full function removal", [&] { p->functions.erase(p->functions.begin() + st.b); });
                return;
            }
            case StepKind::FullReload: Full("a full reload", [] {}); return;
        }
    }

    // Scenario and faults are held by reference and must outlive the bench.
    const Scenario& s_;
    const BenchFaults& faults_;
    // The declaration order is the construction order: the output needs sys_ and target_, the host
    // needs the output, the engine needs the host and the probe needs the engine.
    BenchOutputSystem sys_;
    FakeReportTarget target_;
    std::unique_ptr<OrvKeyMse> out_;
    CheckHost host_;
    std::unique_ptr<RunProfile> engine_;
    EngineProbe probe_;
    std::unique_ptr<Profile> profile_;
    bool padOpen_ = false;
    std::vector<Joystick> joys_;
    std::vector<uint32_t> tracked_;
    uint32_t now_ = 0;
    // Milliseconds since the last engine tick, from 0 to 95 between steps.
    uint32_t phase_ = 0;
    uint64_t ticks_ = 0;
    uint64_t configChanges_ = 0;
    // This and lastInputMs_ start at 0 while now_ starts at 1000000, so the first CheckRest does
    // not have to wait.
    uint32_t lastConfigMs_ = 0;
    uint32_t lastInputMs_ = 0;
    bool keyDown_[256] = {};
    bool buttonDown_[5] = {};
    // Keyed by element code and pad group, like tracks_. It survives configuration changes,
    // whereas tracks_ is cleared by them.
    std::map<std::pair<uint32_t, int32_t>, uint32_t> lastChange_;
    std::map<std::pair<uint32_t, int32_t>, Track> tracks_;
};

bool CheckHost::PlayKeys(const void* owner, const uint8_t keys[4], bool repeat, bool toggle, bool tap, int32_t duty,
                         uint32_t delayMs, uint32_t periodMs) {
    // Counts first: if the watchdog throws here, the owner is not in live and the output has not
    // been started.
    Count();
    // The precision of 4 stops the print after the array, which need not end in a zero byte.
    if (Tracing()) std::printf("      host: keys {%.4s} %p\n", reinterpret_cast<const char*>(keys), owner);
    Started(owner);
    return out_.PlayKeys(owner, keys, repeat, toggle, tap, duty, delayMs, periodMs);
}

bool CheckHost::PlayMouse(const void* owner, int32_t speedX, int32_t speedY, const bool buttons[5], int32_t absX,
                          int32_t absY, int32_t hWheel, int32_t vWheel, bool repeat, bool toggle, bool tap,
                          int32_t duty, bool confine, bool centre, uint32_t delayMs, uint32_t periodMs) {
    Count();
    Trace("mouse", owner);
    Started(owner);
    return out_.PlayMouse(owner, speedX, speedY, buttons, absX, absY, hWheel, vWheel, repeat, toggle, tap, duty,
                          confine, centre, delayMs, periodMs);
}

void CheckHost::Started(const void* owner) {
    // The timing check runs for the first start after a stop. Further calls for an owner that is
    // still live, such as the next step of a cycle, do not reach it.
    if (live.insert(owner).second) bench_.OnOutputStart(owner);
}

// ---- Generator -----------------------------------------------------------------------

// splitmix64: one seeded stream, the same on every compiler.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        // The sum wraps around at 64 bits, which is well defined for an unsigned type.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must be above zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    // An index chosen by weight.
    int Pick(std::initializer_list<int> weights) {
        // Weights {62, 8, 7} with a draw of 65: 65 is not below 62, the remaining 3 is below 8, so
        // the index is 1.
        int total = 0;
        for (int w : weights) total += w;
        int r = Below(total);
        int i = 0;
        for (int w : weights) {
            if (r < w) return i;
            r -= w;
            ++i;
        }
        return i - 1;
    }
    template <class T>
    T Of(std::initializer_list<T> values) {
        // A value listed twice is twice as likely: in {0, 0, 50, 100, 200} zero comes up two times
        // in five.
        return *(values.begin() + Below(static_cast<int>(values.size())));
    }

private:
    uint64_t state_;
};

uint32_t RandomTrigger(Rng& r) {
    switch (r.Pick({62, 8, 7, 8, 7, 8})) {
        // Buttons 1 to 5, with low numbers more likely, so that several functions often share one
        // element.
        case 0: return static_cast<uint32_t>(1 + r.Pick({30, 28, 22, 15, 5})) * 0x10000u;
        case 1: return r.Chance(60) ? kZPos : kZNeg;
        case 2: return r.Chance(60) ? kS0Pos : kS0Neg;
        case 3: return r.Of({trigger::kAxisX, trigger::kAxisY}) | (r.Chance(50) ? trigger::kPositive : trigger::kNegative);
        // 3 + 0..7 covers the direction sub-indices 3 to 10.
        case 4: return trigger::kPair0 | static_cast<uint32_t>(3 + r.Below(8));
        default: return trigger::kHat0 | static_cast<uint32_t>(3 + r.Below(8));
    }
}

uint32_t RandomKeys(Rng& r) {
    // The first key is a letter in the low byte. A second one, if drawn, is a digit in the next
    // byte: C with 5 gives 0x3543. Letters and digits have virtual-key codes equal to their ASCII
    // codes.
    uint32_t w = static_cast<uint32_t>('A' + r.Below(26));
    if (r.Chance(15)) w |= static_cast<uint32_t>('0' + r.Below(10)) << 8;
    return w;
}

uint32_t RandomMouseBlock(Rng& r) {
    uint32_t w = 0;
    if (r.Chance(50)) w |= static_cast<uint32_t>(r.Of({1, 4, 2})) << 24;  // a button
    if (r.Chance(40)) w |= static_cast<uint32_t>(r.Of({1, 3, 63})) & 0x3F;  // move x
    if (r.Chance(20)) w |= (static_cast<uint32_t>(r.Of({1, 62})) & 0x3F) << 18;  // wheel
    // If none of the draws above adds anything, one button bit stands in, so the block is not
    // empty.
    return w ? w : (1u << 24);
}

FunctionPlan RandomFunction(Rng& r, uint32_t trigger, int pages) {
    FunctionPlan f;
    f.trigger = trigger;
    const uint32_t kinds[4] = {KindKeys, KindMouse, 2, 0};
    const uint32_t k = kinds[r.Pick({80, 12, 4, 4})];
    const uint32_t mode = static_cast<uint32_t>(r.Pick({33, 5, 5, 7, 14, 12, 5, 8, 5, 6}));
    const uint32_t hold = static_cast<uint32_t>(r.Pick({70, 15, 7, 8}));
    const uint32_t threshold = static_cast<uint32_t>(r.Pick({82, 12, 3, 3}));
    const uint32_t modifier = static_cast<uint32_t>(r.Pick({70, 18, 6, 6}));
    const uint32_t cycle = static_cast<uint32_t>(r.Pick({62, 22, 7, 9}));
    uint32_t special = static_cast<uint32_t>(r.Pick({70, 13, 14, 3}));
    const uint32_t specialStep = static_cast<uint32_t>(r.Pick({70, 18, 12}) + 1);
    // The mode, up to 9, has four bits from bit 8, and each selection from 0 to 3 has two. Mode 1
    // with hold 2 gives 0x2100 on top of the kind.
    f.action = k | (mode << 8) | (hold << 12) | (threshold << 14) | (modifier << 16) | (cycle << 18);
    if (special) f.action |= (specialStep << 20) | (special << 22);
    if (r.Chance(5)) f.action |= 1u << 24;  // step sound
    const uint32_t own = TriggerButtonNumber(trigger);
    auto button = [&]() {
        uint32_t b = static_cast<uint32_t>(1 + r.Pick({30, 28, 24, 18}));
        // Mostly steers a function away from using its own button as modifier or target by moving
        // on to the next: 2 becomes 3, and 4 wraps to 1.
        if (b == own && r.Chance(80)) b = b % 4 + 1;
        return b;
    };
    // In one case of ten a link is filled without being selected. IsModifier leaves such a button
    // alone.
    const uint32_t mod1 = (modifier & SelectFirst) ? button() : (r.Chance(10) ? button() : 0);
    const uint32_t mod2 = (modifier & SelectSecond) ? button() : 0;
    uint32_t target = 0, page = 0;
    if (special == SpecialPress) target = button();
    if (special == SpecialPage) page = static_cast<uint32_t>(r.Below(pages));
    // One byte for each link: modifier 2, target 3 and page 1 give 0x01030002.
    f.links = mod1 | (mod2 << 8) | (target << 16) | (page << 24);
    if (special == SpecialLaunch) f.launchCode = 1;
    for (int i = 0; i < 3; ++i) {
        // Later steps are rarer, and each is drawn separately, so an empty step can stand before a
        // filled one.
        const int chance = i == 0 ? 92 : i == 1 ? 60 : 40;
        if (!r.Chance(chance)) continue;
        f.params[i] = k == KindMouse ? RandomMouseBlock(r) : RandomKeys(r);
    }
    // 250 is not a multiple of the 100 ms tick, so it exercises the rounding in TimingEligible.
    // The other draws leave the delay at its default.
    if (r.Chance(25)) f.timing = static_cast<uint32_t>(r.Of({100, 200, 300, 500, 250}));
    return f;
}

PageWords RandomPageWords(Rng& r) {
    PageWords w{};
    const int pad = r.Pick({55, 20, 10, 8, 7});
    // 0 becomes -1, the shared group, and 1 to 4 become pads 0 to 3.
    w.padIndex = pad == 0 ? static_cast<uint32_t>(-1) : static_cast<uint32_t>(pad - 1);
    switch (r.Pick({65, 15, 10, 10})) {
        case 0: w.pair0 = 0; break;
        case 1: w.pair0 = 90u | (r.Chance(50) ? 45u << 8 : 0u) | (1u << 24); break;
        case 2: w.pair0 = 90u | (3u << 24); break;
        default: w.pair0 = 120u | (30u << 8) | (7u << 24); break;
    }
    w.hat8Way = r.Chance(40) ? 1 : 0;
    const uint32_t h1 = static_cast<uint32_t>(r.Of({0, 100, 200, 250, 300, 500}));
    // The second hold time lies at least 100 ms above the first, so the two stages keep their
    // order.
    const uint32_t h2 = h1 + static_cast<uint32_t>(r.Of({100, 200, 400}));
    w.hold = h1 | (h2 << 16);
    const uint32_t t1 = static_cast<uint32_t>(r.Of({30, 50, 80}));
    // The second threshold is equal to the first or higher. The largest sum is 80 + 15 = 95, which
    // fits the byte it is shifted into.
    w.threshold = t1 | ((t1 + static_cast<uint32_t>(r.Of({0, 10, 15}))) << 8);
    w.timing = static_cast<uint32_t>(r.Of({0, 0, 50, 100, 200})) | (static_cast<uint32_t>(r.Of({20, 40, 100})) << 16);
    return w;
}

}  // namespace

Scenario Generate(uint64_t seed, const GenOptions& options) {
    // One stream feeds all choices. Adding, removing or moving a draw changes everything drawn
    // after it, so old seeds then stand for other scenarios.
    Rng r(seed);
    Scenario s;
    s.seed = seed;
    const int pages = 2 + r.Below(3);
    // Number of functions on each page as the steps add and remove them, so that a step's function
    // index fits the profile at the moment it runs.
    std::vector<size_t> counts;
    for (int i = 0; i < pages; ++i) {
        PagePlan p;
        p.name = L"p" + std::to_wstring(i);
        p.words = RandomPageWords(r);
        const int n = 1 + r.Below(6);
        for (int k = 0; k < n; ++k) p.functions.push_back(RandomFunction(r, RandomTrigger(r), pages));
        counts.push_back(p.functions.size());
        s.profile.pages.push_back(p);
    }
    if (r.Chance(60)) s.profile.startPage = L"p" + std::to_wstring(r.Below(pages));
    // Page 0 becomes the start page and stays without a pad index. The page and start-page steps
    // further down keep to this, or a later step would undo it.
    if (options.padPagesApart) {
        s.profile.startPage = L"p0";
        s.profile.pages[0].words.padIndex = static_cast<uint32_t>(-1);
    }
    const int joys = 1 + r.Pick({30, 45, 25});
    for (int k = 0; k < joys; ++k) {
        int32_t id = static_cast<int32_t>(r.Pick({40, 25, 15, 10, 10})) - 1;
        // Sharing the first ID makes two joysticks drive the same engine input, the case
        // SpoilSameId deals with.
        if (k > 0 && r.Chance(30)) id = s.joystickIds[0];
        s.joystickIds.push_back(id);
    }
    // The generator follows the buttons it holds so that presses and
    // releases alternate as a player's would.
    std::vector<std::set<int>> held(static_cast<size_t>(joys));
    const int steps = 20 + r.Below(70);
    for (int i = 0; i < steps; ++i) {
        Step st;
        st.joy = r.Below(joys);
        switch (r.Pick({42, 4, 8, 5, 5, 6, 18, 3, 4, 3, 1, 1, 1, 1})) {
            case 0: {
                st.kind = StepKind::Button;
                st.a = 1 + r.Pick({30, 28, 22, 15, 5});
                auto& h = held[static_cast<size_t>(st.joy)];
                // A free button is pressed. A held one is released in nine cases of ten and
                // otherwise pressed again, which InputStep sends as a repeat.
                st.b = h.count(st.a) ? (r.Chance(10) ? 1 : 0) : 1;
                if (st.b) h.insert(st.a);
                else h.erase(st.a);
                break;
            }
            case 1: st.kind = StepKind::Repeat; break;
            case 2:
                st.kind = StepKind::Stick;
                // Index 0 is the centre, so the stick is let go in about a third of the moves; the
                // rest pick a deflected position.
                st.a = r.Chance(35) ? 0 : 1 + r.Below(kStickCount - 1);
                break;
            case 3: st.kind = StepKind::AxisZ; st.a = r.Of({0, 0, 400, 900, -400, -900}); break;
            case 4: st.kind = StepKind::Slider; st.a = r.Of({0, 0, 300, 900, -600}); break;
            case 5: st.kind = StepKind::Hat; st.a = r.Of({0, 0, 1, 2, 4, 8, 9, 5, 6, 10}); break;
            case 6: st.kind = StepKind::Tick; st.a = 1 + r.Pick({35, 25, 15, 10, 8, 7}); break;
            case 7:
                st.kind = StepKind::Rest;
                // RestStep releases the buttons of all joysticks, so the generator's view is
                // cleared to match.
                for (auto& h : held) h.clear();
                break;
            case 8: {
                st.kind = StepKind::LightFunction;
                st.a = r.Below(pages);
                // Below needs a count above zero, so a page without functions gets a short wait
                // instead.
                if (counts[static_cast<size_t>(st.a)] == 0) { st.kind = StepKind::Tick; st.a = 1; break; }
                st.b = r.Below(static_cast<int>(counts[static_cast<size_t>(st.a)]));
                // The trigger of a function never changes in place.
                st.function = RandomFunction(r, 0, pages);
                break;
            }
            case 9:
                st.kind = StepKind::LightPage;
                st.a = r.Below(pages);
                st.words = RandomPageWords(r);
                if (options.padPagesApart && st.a == 0) st.words.padIndex = static_cast<uint32_t>(-1);
                break;
            case 10:
                st.kind = StepKind::LightStart;
                st.a = options.padPagesApart ? 0 : r.Below(pages);
                break;
            case 11:
                st.kind = StepKind::FullAdd;
                st.a = r.Below(pages);
                st.function = RandomFunction(r, RandomTrigger(r), pages);
                ++counts[static_cast<size_t>(st.a)];
                break;
            case 12:
                st.kind = StepKind::FullRemove;
                st.a = r.Below(pages);
                // With nothing left to remove, the step becomes a plain reload.
                if (counts[static_cast<size_t>(st.a)] == 0) { st.kind = StepKind::FullReload; break; }
                st.b = r.Below(static_cast<int>(counts[static_cast<size_t>(st.a)]));
                --counts[static_cast<size_t>(st.a)];
                break;
            default: st.kind = StepKind::FullReload; break;
        }
        s.steps.push_back(st);
    }
    // The scenario ends at rest, so the last CheckRest also reaches its second part, which needs
    // every input neutral.
    Step rest;
    rest.kind = StepKind::Rest;
    s.steps.push_back(rest);
    return s;
}

void SetTrace(bool on) { g_trace = on; }
void SetStrictTiming(bool on) { g_strictTiming = on; }

Failure RunScenario(const Scenario& s, const BenchFaults& faults) {
    // A fresh bench for each run, so no engine or key state carries over from one run to the next.
    Bench bench(s, faults);
    return bench.RunAll();
}

// ---- Shrinking ------------------------------------------------------------------------

std::string Signature(const Failure& f) {
    // The invariant and the shape of the message identify a failure. Numbers, keys and function
    // settings may differ, since shrinking changes them.
    std::string out = f.invariant + ":";
    // A function's description, from its kind to its page, is not part of it.
    std::string detail = f.detail;
    // "button 1: keys plain {A}{}{} (page 0) active" loses the part from ": keys" up to " (page"
    // and ends as "button N (page N) active".
    for (const char* kind : {": keys ", ": mouse ", ": kind "}) {
        const size_t from = detail.find(kind);
        if (from == std::string::npos) continue;
        size_t to = detail.find(" (page", from);
        if (to == std::string::npos) to = detail.find(" playing", from);
        if (to == std::string::npos) to = detail.find(" started", from);
        if (to == std::string::npos) to = detail.find(" not started", from);
        if (to != std::string::npos) detail.erase(from, to - from);
    }
    int depth = 0;
    // A run of digits becomes a single N, so 3 ticks and 12 ticks read the same.
    bool digit = false;
    for (char c : detail) {
        // Raised before the depth test and lowered after it, so the brackets disappear together
        // with what they enclose.
        if (c == '{' || c == '[') ++depth;
        if (depth == 0) {
            const bool d = c >= '0' && c <= '9';
            if (!d) out += c;
            else if (!digit) out += 'N';
            digit = d;
        }
        if ((c == '}' || c == ']') && depth > 0) --depth;
    }
    return out;
}

Scenario Shrink(const Scenario& original, const Failure& failure, const BenchFaults& faults, int maxRuns,
                Failure* last) {
    // Greedy search: a smaller scenario replaces best only if it still fails in the same way. The
    // rounds go on until one brings nothing or maxRuns is used up.
    Scenario best = original;
    Failure bestFailure = failure;
    // Taken once from the original failure, so the search cannot drift to a different one step by
    // step.
    const std::string signature = Signature(failure);
    int runs = 0;
    auto fails = [&](const Scenario& c) {
        ++runs;
        Failure f = RunScenario(c, faults);
        if (f.failed && Signature(f) == signature) {
            // Stored together with the success. The caller has to put c into best at once, or
            // scenario and failure no longer belong together.
            bestFailure = f;
            return true;
        }
        return false;
    };
    // Steps after the failing one never matter.
    if (best.steps.size() > bestFailure.step + 1) {
        Scenario c = best;
        c.steps.resize(bestFailure.step + 1);
        if (fails(c)) best = c;
    }
    bool progress = true;
    while (progress && runs < maxRuns) {
        progress = false;
        // Chunks of steps, halving.
        for (size_t chunk = std::max<size_t>(1, best.steps.size() / 2); chunk >= 1 && runs < maxRuns; chunk /= 2) {
            // With 10 steps the chunks are 5, 2 and 1. After a successful cut the position stays,
            // because the following steps have moved into the gap.
            for (size_t at = 0; at < best.steps.size() && runs < maxRuns;) {
                Scenario c = best;
                const size_t end = std::min(c.steps.size(), at + chunk);
                c.steps.erase(c.steps.begin() + static_cast<long>(at), c.steps.begin() + static_cast<long>(end));
                if (fails(c)) {
                    best = c;
                    progress = true;
                } else {
                    at += chunk;
                }
            }
            if (chunk == 1) break;
        }
        // Functions of the profile, one at a time.
        for (size_t p = 0; p < best.profile.pages.size() && runs < maxRuns; ++p) {
            for (size_t k = 0; k < best.profile.pages[p].functions.size() && runs < maxRuns;) {
                // Later functions of the page move down one index, and steps that address them now
                // mean another function. The rerun decides whether the failure survives that.
                Scenario c = best;
                c.profile.pages[p].functions.erase(c.profile.pages[p].functions.begin() + static_cast<long>(k));
                if (fails(c)) {
                    best = c;
                    progress = true;
                } else {
                    ++k;
                }
            }
        }
        // Joysticks not needed: their steps go with them.
        for (size_t j = 0; best.joystickIds.size() > 1 && j < best.joystickIds.size() && runs < maxRuns;) {
            Scenario c = best;
            c.joystickIds.erase(c.joystickIds.begin() + static_cast<long>(j));
            std::vector<Step> kept;
            for (Step st : c.steps) {
                // Relies on the order of StepKind: the kinds up to Hat are the inputs that use the
                // joystick index.
                const bool input = st.kind <= StepKind::Hat;
                if (input && st.joy == static_cast<int>(j)) continue;
                // If J1 is removed, the steps of J2 become steps of J1, to match the shortened ID
                // list.
                if (input && st.joy > static_cast<int>(j)) --st.joy;
                kept.push_back(st);
            }
            c.steps = kept;
            if (fails(c)) {
                best = c;
                progress = true;
            } else {
                ++j;
            }
        }
    }
    // The caller may pass null if the failure of the reduced scenario is not wanted.
    if (last) *last = bestFailure;
    return best;
}

// ---- Describing ------------------------------------------------------------------------

std::string DescribeStep(const Scenario& s, const Step& st) {
    std::ostringstream o;
    auto joy = [&]() {
        std::ostringstream j;
        // The step may name a joystick outside the list; 99 is printed then instead of reading
        // past its end.
        j << "J" << st.joy << " (ID " << (static_cast<size_t>(st.joy) < s.joystickIds.size() ? s.joystickIds[st.joy] : 99)
          << ")";
        return j.str();
    };
    switch (st.kind) {
        case StepKind::Button: o << joy() << (st.b ? " presses" : " releases") << " button " << st.a; break;
        case StepKind::Repeat: o << joy() << " repeats its held buttons"; break;
        // The position index is used unchecked, so it has to lie within kStick.
        case StepKind::Stick: o << joy() << " moves the left stick to " << kStick[st.a].x << "," << kStick[st.a].y; break;
        case StepKind::AxisZ: o << joy() << " sets Z to " << st.a; break;
        case StepKind::Slider: o << joy() << " sets slider 0 to " << st.a; break;
        case StepKind::Hat: o << joy() << " sets the hat to directions " << st.a; break;
        case StepKind::Tick: o << st.a * 100 << " ms pass"; break;
        case StepKind::Rest: o << "every input at rest, the engine settles"; break;
        case StepKind::LightFunction:
            o << "light change: page " << st.a << " function " << st.b << " becomes " << DescribeFunction(st.function);
            break;
        case StepKind::LightPage: o << "light change: page " << st.a << " becomes " << DescribePage(st.words); break;
        // Builds the name as Generate does, so it matches the listing when the pages are called
        // p0, p1 and so on.
        case StepKind::LightStart: o << "light change: start page p" << st.a; break;
        case StepKind::FullAdd: o << "full change: page " << st.a << " gains " << DescribeFunction(st.function); break;
        case StepKind::FullRemove: o << "full change: page " << st.a << " loses function " << st.b; break;
        case StepKind::FullReload: o << "full change: disarm and load again"; break;
    }
    return o.str();
}

// Shows the scenario as it starts. Function numbers in the page list are the indices used by the
// steps, but additions and removals along the way shift them.
std::string Describe(const Scenario& s) {
    std::ostringstream o;
    o << "seed " << s.seed << "\nprofile (start page \"" << Narrow(s.profile.startPage) << "\"):\n";
    for (size_t p = 0; p < s.profile.pages.size(); ++p) {
        const PagePlan& page = s.profile.pages[p];
        o << "  page " << p << " \"" << Narrow(page.name) << "\": " << DescribePage(page.words) << "\n";
        for (size_t k = 0; k < page.functions.size(); ++k)
            o << "    f" << k << " " << DescribeFunction(page.functions[k]) << "\n";
    }
    o << "joysticks:";
    for (size_t j = 0; j < s.joystickIds.size(); ++j) o << " J" << j << " ID " << s.joystickIds[j];
    o << "\nsteps:\n";
    // Steps are numbered from 1 as in the trace, so Failure::step 4 is listed here as step 5.
    for (size_t i = 0; i < s.steps.size(); ++i) o << "  " << i + 1 << ". " << DescribeStep(s, s.steps[i]) << "\n";
    return o.str();
}

}  // namespace check
