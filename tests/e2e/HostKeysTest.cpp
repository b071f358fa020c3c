// Keys from the shipped OrvaneRun.dll arriving at another program: with the
// target window in front the engine injects for real, and the target records
// every key message it gets. With the host's own window in front (preview)
// the same input reaches the host's OnAction and nothing is injected.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "VJoyDriver.h"
#include "support/HostWindow.h"
#include "support/OrvaneHost.h"
#include "support/TargetSession.h"
#include "support/WaitFor.h"

namespace {
constexpr const wchar_t* kProfile = L"keys";
constexpr const wchar_t* kPage = L"main";
constexpr int32_t kChordButton = 2;
constexpr uint8_t kChord[2] = {VK_SHIFT, 'K'};
// Stick pair 0 read as four 90-degree sectors: up, right, down, left.
const uint32_t kFourWay = ORV_PAIR_WORD(90, 0, ORV_PAIR_MODE_SECTOR_WIDE);
const uint8_t kStickKeys[4] = {'W', 'D', 'S', 'A'};
const uint32_t kStickSubs[4] = {ORV_SUB_UP, ORV_SUB_RIGHT, ORV_SUB_DOWN, ORV_SUB_LEFT};

long ScanOf(uint8_t vk) { return static_cast<long>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)); }

// What OnAction received: the held virtual keys of each call.
struct Actions {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> keys;
};
Actions& Previewed() {
    static Actions actions;
    return actions;
}
int32_t __stdcall OnActionCb(const wchar_t*, const wchar_t*, const uint8_t* keys, int32_t keyCount, int32_t, int32_t,
                             int32_t, int32_t, int32_t, int32_t, const uint8_t*, int32_t) {
    std::lock_guard<std::mutex> g(Previewed().mutex);
    Previewed().keys.emplace_back(keys, keys + (keyCount > 0 ? keyCount : 0));
    return 0;
}
// Held-button masks OnButton received: reports flow only in preview.
std::vector<uint32_t>& ButtonMasks() {
    static std::vector<uint32_t> masks;
    return masks;
}
int32_t __stdcall OnButtonCb(int32_t, uint32_t mask, const uint8_t*, const int32_t*) {
    std::lock_guard<std::mutex> g(Previewed().mutex);
    ButtonMasks().push_back(mask);
    return 0;
}
bool AnyMask(uint32_t mask) {
    std::lock_guard<std::mutex> g(Previewed().mutex);
    return std::find(ButtonMasks().begin(), ButtonMasks().end(), mask) != ButtonMasks().end();
}

template <class Pred>
bool AnyAction(Pred pred) {
    std::lock_guard<std::mutex> g(Previewed().mutex);
    return std::any_of(Previewed().keys.begin(), Previewed().keys.end(), pred);
}
bool Holds(const std::vector<uint8_t>& keys, uint8_t vk) {
    return std::find(keys.begin(), keys.end(), vk) != keys.end();
}

// Per virtual key: first presses (not auto-repeat) minus releases the target
// saw. Zero everywhere means nothing is left held.
std::map<long, int> HeldAtTarget(TargetSession& target) {
    std::map<long, int> held;
    for (const RecordLine& l : target.Lines()) {
        if (l.word == "keydown" && l.Number("repeat") == 0) ++held[l.Number("vk", 16)];
        if (l.word == "keyup") --held[l.Number("vk", 16)];
    }
    return held;
}
bool NothingHeld(TargetSession& target) {
    for (const auto& kv : HeldAtTarget(target))
        if (kv.second != 0) return false;
    return true;
}

class HostKeys : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.Open());
        ASSERT_TRUE(driver.SetDeviceCount(1));
        ASSERT_TRUE(driver.Centre(0));
        {
            std::lock_guard<std::mutex> g(Previewed().mutex);
            Previewed().keys.clear();
            ButtonMasks().clear();
        }
        host = std::make_unique<OrvaneHost>();
        ASSERT_TRUE(host->Complete());
        host->SetCBOnAction(OnActionCb);
        host->SetCBOnButton(OnButtonCb);
        ASSERT_TRUE(target.Start());
        ASSERT_TRUE(host->API_BeginOrv());
        ASSERT_TRUE(host->API_ReportOrv(1));
        BuildProfile();
    }
    void TearDown() override {
        if (host && host->API_EndOrv) host->API_EndOrv();
        host.reset();
        if (driver.IsOpen()) {
            driver.Centre(0);
            driver.SetPlugged(0, true);
        }
        target.Close(HasFailure());
    }
    // A button chord and a stick as a four-way pair, through the exports.
    void BuildProfile() {
        ASSERT_GE(host->API_AddProfile(kProfile, kPage, 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
        ASSERT_GE(host->API_AddPage(kProfile, kPage, -1, static_cast<int32_t>(kFourWay), 0, 0, 0, 0, 0), 0);
        const int32_t keys = static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_MODE(ORV_MODE_PLAIN));
        ASSERT_GE(host->API_AddFunction(kProfile, kPage, static_cast<int32_t>(ORV_BUTTON(kChordButton)), keys, 0,
                                        static_cast<int32_t>(ORV_KEYS(kChord[0], kChord[1], 0, 0)), 0, 0,
                                        ORV_NO_POSITION, 0, 0),
                  0);
        for (int i = 0; i < 4; ++i)
            ASSERT_GE(host->API_AddFunction(kProfile, kPage,
                                            static_cast<int32_t>(ORV_TRIGGER(ORV_CLASS_PAIR0, kStickSubs[i])), keys, 0,
                                            static_cast<int32_t>(ORV_KEYS(kStickKeys[i], 0, 0, 0)), 0, 0,
                                            ORV_NO_POSITION, 0, 0),
                      0);
        ASSERT_TRUE(host->API_SetProfile(kProfile));
    }
    bool KeyLine(const char* word, uint8_t vk, size_t from) {
        return target.Has(word, [&](const RecordLine& l) {
            return l.Number("vk", 16) == vk && l.Number("scan", 16) == ScanOf(vk);
        }, from);
    }

    VJoyDriver driver;
    TargetSession target;
    std::unique_ptr<OrvaneHost> host;
};
}  // namespace

TEST_F(HostKeys, AButtonPressReachesTheTargetAsTheChordsKeyDownAndKeyUp) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        size_t from = target.LineCount();
        ASSERT_TRUE(driver.SetButton(0, kChordButton, true));
        for (uint8_t vk : kChord) {
            SCOPED_TRACE(vk);
            EXPECT_TRUE(WaitFor([&] { return KeyLine("keydown", vk, from); }));
        }
        EXPECT_FALSE(target.HasKey("keyup", kChord[0], from)) << "held while the button is";
        ASSERT_TRUE(driver.SetButton(0, kChordButton, false));
        for (uint8_t vk : kChord) {
            SCOPED_TRACE(vk);
            EXPECT_TRUE(WaitFor([&] { return KeyLine("keyup", vk, from); }));
        }
        EXPECT_TRUE(WaitFor([&] { return NothingHeld(target); }));
        for (uint8_t vk : kStickKeys) EXPECT_FALSE(target.HasKey("keydown", vk, from)) << "the stick rests";
    }
}

TEST_F(HostKeys, AHeldStickDirectionHoldsItsKeyAndReleasesIt) {
    struct Row {
        int32_t x, y;
        uint8_t vk;
    };
    // Screen directions: y grows downwards.
    const Row rows[] = {{0, -1000, 'W'}, {1000, 0, 'D'}, {0, 1000, 'S'}, {-1000, 0, 'A'}};
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<char>(r.vk));
        size_t from = target.LineCount();
        ASSERT_TRUE(driver.SetAxis(0, 0, r.x));
        ASSERT_TRUE(driver.SetAxis(0, 1, r.y));
        ASSERT_TRUE(WaitFor([&] { return KeyLine("keydown", r.vk, from); }));
        // Still held a while later: no key-up while the stick stays.
        size_t held = target.LineCount();
        EXPECT_FALSE(WaitFor([&] { return target.HasKey("keyup", r.vk, held); }, 500));
        ASSERT_TRUE(driver.SetAxis(0, 0, 0));
        ASSERT_TRUE(driver.SetAxis(0, 1, 0));
        EXPECT_TRUE(WaitFor([&] { return KeyLine("keyup", r.vk, from); }));
        EXPECT_TRUE(WaitFor([&] { return NothingHeld(target); }));
        for (uint8_t other : kStickKeys) {
            if (other != r.vk) {
                EXPECT_FALSE(target.HasKey("keydown", other, from)) << static_cast<char>(other);
            }
        }
    }
}

TEST_F(HostKeys, EndWhileKeysAreHeldLeavesNoneHeldAtTheTarget) {
    ASSERT_TRUE(driver.SetButton(0, kChordButton, true));
    ASSERT_TRUE(driver.SetAxis(0, 0, 1000));
    for (uint8_t vk : {kChord[0], kChord[1], static_cast<uint8_t>('D')}) {
        SCOPED_TRACE(vk);
        ASSERT_TRUE(WaitFor([&] { return target.HasKey("keydown", vk); }));
    }
    ASSERT_FALSE(NothingHeld(target));
    ASSERT_TRUE(host->API_EndOrv());
    // The controller still holds everything; the engine is gone.
    EXPECT_TRUE(WaitFor([&] { return NothingHeld(target); }));
    for (const auto& kv : HeldAtTarget(target)) EXPECT_EQ(kv.second, 0) << "vk " << std::hex << kv.first;
}

TEST_F(HostKeys, InPreviewThePressReachesOnActionAndNothingIsInjected) {
    HostWindow window{{0, 0, 320, 240}};
    host->API_SetMainHWND(window.Window());
    ASSERT_TRUE(window.Front());
    // The watcher looks every half second: preview is on once a button no
    // function takes is reported to the host.
    constexpr int kSpare = 9;
    ASSERT_TRUE(driver.SetButton(0, kSpare, true));
    ASSERT_TRUE(PumpWaitFor([] { return AnyMask(1u << (kSpare - 1)); }));
    ASSERT_TRUE(driver.SetButton(0, kSpare, false));
    size_t from = target.LineCount();
    // Injected keys would land in this thread's queue, the window in front.
    int injected = 0;
    auto pumpFor = [&](auto pred) {
        return WaitFor([&] {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) &&
                    (msg.wParam == kChord[0] || msg.wParam == kChord[1]))
                    ++injected;
                DispatchMessageW(&msg);
            }
            return pred();
        });
    };
    ASSERT_TRUE(driver.SetButton(0, kChordButton, true));
    EXPECT_TRUE(pumpFor([] {
        return AnyAction([](const std::vector<uint8_t>& k) { return Holds(k, kChord[0]) && Holds(k, kChord[1]); });
    }));
    ASSERT_TRUE(driver.SetButton(0, kChordButton, false));
    EXPECT_TRUE(pumpFor([] {
        return AnyAction([](const std::vector<uint8_t>& k) { return k.empty(); });
    }));
    EXPECT_EQ(injected, 0) << "keys were injected in preview";
    for (uint8_t vk : kChord) {
        EXPECT_FALSE(target.HasKey("keydown", vk, from)) << static_cast<int>(vk);
        EXPECT_FALSE(target.HasKey("keyup", vk, from));
    }
    EXPECT_EQ(GetForegroundWindow(), window.Window()) << "preview held throughout";
}

// A pad that drops out while its button holds the chord (a wireless pad out
// of range): the player lets go meanwhile, so the keys go up once its reads
// have failed for longer than a glitch; it comes back unacquired, and the
// engine acquires it again and follows its button.
TEST_F(HostKeys, AControllerThatDropsOutLetsItsKeysGoAndIsReadAgainWhenBack) {
    ASSERT_TRUE(driver.SetButton(0, kChordButton, true));
    for (uint8_t vk : kChord) ASSERT_TRUE(WaitFor([&] { return KeyLine("keydown", vk, 0); }));
    size_t from = target.LineCount();
    const DWORD dropped = GetTickCount();
    ASSERT_TRUE(driver.SetPlugged(0, false));
    ASSERT_TRUE(driver.SetButton(0, kChordButton, false));  // let go while away
    for (uint8_t vk : kChord) {
        SCOPED_TRACE(vk);
        EXPECT_TRUE(WaitFor([&] { return KeyLine("keyup", vk, from); })) << "held while the pad is away";
    }
    EXPECT_GE(GetTickCount() - dropped, 240u) << "let go within the grace period";
    EXPECT_TRUE(NothingHeld(target));

    // Back, unacquired, with the button pressed again.
    from = target.LineCount();
    ASSERT_TRUE(driver.SetButton(0, kChordButton, true));
    ASSERT_TRUE(driver.SetPlugged(0, true));
    for (uint8_t vk : kChord) {
        SCOPED_TRACE(vk);
        EXPECT_TRUE(WaitFor([&] { return KeyLine("keydown", vk, from); })) << "the pad was not read again";
    }
    ASSERT_TRUE(driver.SetButton(0, kChordButton, false));
    for (uint8_t vk : kChord) EXPECT_TRUE(WaitFor([&] { return KeyLine("keyup", vk, from); }));
    EXPECT_TRUE(WaitFor([&] { return NothingHeld(target); }));
}
