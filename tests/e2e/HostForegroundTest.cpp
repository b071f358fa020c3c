// The foreground watcher of the shipped OrvaneRun.dll: the program in front
// selects the profile (its own by process binding, the initial one
// otherwise), and the host's own main window in front turns preview on,
// in which the host's callbacks get the input and the would-be output and
// nothing is injected. The watcher looks about every half second: every
// step waits for what the host is told.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "VJoyDriver.h"
#include "support/HostWindow.h"
#include "support/OrvaneHost.h"
#include "support/TargetSession.h"
#include "support/WaitFor.h"

namespace {
constexpr const wchar_t* kDesk = L"desk";  // the initial profile
constexpr const wchar_t* kGame = L"game";  // bound to the target program
constexpr const wchar_t* kPage = L"main";
constexpr const wchar_t* kBoundName = L"Target";
constexpr const wchar_t* kOtherProgram = L"target_other.exe";
constexpr int kButton = 1;
constexpr uint8_t kDeskKey = 'J';
constexpr uint8_t kGameKey = 'G';
constexpr int kSpare = 9;  // no function takes it

struct ProfilePage {
    std::wstring profile, second, third;
};
struct Previewed {
    std::wstring profile;
    std::vector<uint8_t> keys;
};
struct Told {
    std::mutex mutex;
    std::vector<ProfilePage> profilePages;
    std::vector<Previewed> actions;
    std::vector<uint32_t> buttonMasks;
    void Clear() {
        std::lock_guard<std::mutex> g(mutex);
        profilePages.clear();
        actions.clear();
        buttonMasks.clear();
    }
};
Told& HostTold() {
    static Told told;
    return told;
}
int32_t __stdcall OnProfilePageCb(const wchar_t* profile, const wchar_t* second, const wchar_t* third) {
    std::lock_guard<std::mutex> g(HostTold().mutex);
    HostTold().profilePages.push_back({profile, second, third});
    return 0;
}
int32_t __stdcall OnActionCb(const wchar_t* profile, const wchar_t*, const uint8_t* keys, int32_t keyCount, int32_t,
                             int32_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*, int32_t) {
    std::lock_guard<std::mutex> g(HostTold().mutex);
    HostTold().actions.push_back({profile, std::vector<uint8_t>(keys, keys + (keyCount > 0 ? keyCount : 0))});
    return 0;
}
int32_t __stdcall OnButtonCb(int32_t, uint32_t mask, const uint8_t*, const int32_t*) {
    std::lock_guard<std::mutex> g(HostTold().mutex);
    HostTold().buttonMasks.push_back(mask);
    return 0;
}
bool ToldProfile(const std::wstring& profile, const std::wstring& third) {
    std::lock_guard<std::mutex> g(HostTold().mutex);
    return std::any_of(HostTold().profilePages.begin(), HostTold().profilePages.end(), [&](const ProfilePage& p) {
        return p.profile == profile && p.second == kPage && p.third == third;
    });
}
bool ToldAnyProfile() {
    std::lock_guard<std::mutex> g(HostTold().mutex);
    return !HostTold().profilePages.empty();
}
bool ToldMask(uint32_t mask) {
    std::lock_guard<std::mutex> g(HostTold().mutex);
    return std::find(HostTold().buttonMasks.begin(), HostTold().buttonMasks.end(), mask) !=
           HostTold().buttonMasks.end();
}
template <class Pred>
bool ToldAction(Pred pred) {
    std::lock_guard<std::mutex> g(HostTold().mutex);
    return std::any_of(HostTold().actions.begin(), HostTold().actions.end(), pred);
}
bool HoldsKey(const Previewed& a, uint8_t vk) { return std::find(a.keys.begin(), a.keys.end(), vk) != a.keys.end(); }

// A path with its letters folded, to compare file names.
std::wstring Folded(std::wstring s) {
    CharLowerBuffW(&s[0], static_cast<DWORD>(s.size()));
    return s;
}
bool EndsWith(const std::wstring& s, const std::wstring& end) {
    return s.size() >= end.size() && Folded(s.substr(s.size() - end.size())) == Folded(end);
}

class HostForeground : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.Open());
        ASSERT_TRUE(driver.SetDeviceCount(1));
        ASSERT_TRUE(driver.Centre(0));
        HostTold().Clear();
        host = std::make_unique<OrvaneHost>();
        ASSERT_TRUE(host->Complete());
        host->SetCBOnProfilePage(OnProfilePageCb);
        host->SetCBOnAction(OnActionCb);
        host->SetCBOnButton(OnButtonCb);
        ASSERT_TRUE(bound.Start());
    }
    void TearDown() override {
        if (host && host->API_EndOrv) host->API_EndOrv();
        host.reset();
        if (driver.IsOpen()) driver.Centre(0);
        bound.Close(HasFailure());
        other.Close(HasFailure());
        DeleteFileW((ExeFolder() + kOtherProgram).c_str());
    }
    // Two profiles that put different keys on the same button; the target
    // program bound to one of them, the other the initial profile.
    void Configure() {
        ASSERT_TRUE(host->API_ReportOrv(1));
        const int32_t keys = static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_MODE(ORV_MODE_PLAIN));
        const struct {
            const wchar_t* profile;
            uint8_t key;
        } profiles[] = {{kDesk, kDeskKey}, {kGame, kGameKey}};
        for (const auto& p : profiles) {
            ASSERT_GE(host->API_AddProfile(p.profile, kPage, 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
            ASSERT_GE(host->API_AddPage(p.profile, kPage, -1, 0, 0, 0, 0, 0, 0), 0);
            ASSERT_GE(host->API_AddFunction(p.profile, kPage, static_cast<int32_t>(ORV_BUTTON(kButton)), keys, 0,
                                            static_cast<int32_t>(ORV_KEYS(p.key, 0, 0, 0)), 0, 0, ORV_NO_POSITION, 0,
                                            0),
                      0);
        }
        ASSERT_GE(host->API_AddProcess((ExeFolder() + L"target_window.exe").c_str(), kBoundName, kGame), 0);
        ASSERT_TRUE(host->API_InitialProfile(kDesk));
    }
    // A press and release of the button reaches `at` as `vk` and nothing
    // of the other profile's key arrives anywhere.
    void PressReaches(TargetSession& at, uint8_t vk, uint8_t notVk, TargetSession* elsewhere) {
        const size_t from = at.LineCount(), fromElsewhere = elsewhere ? elsewhere->LineCount() : 0;
        ASSERT_TRUE(driver.SetButton(0, kButton, true));
        EXPECT_TRUE(WaitFor([&] { return at.HasKey("keydown", vk, from); }));
        ASSERT_TRUE(driver.SetButton(0, kButton, false));
        EXPECT_TRUE(WaitFor([&] { return at.HasKey("keyup", vk, from); }));
        EXPECT_FALSE(at.HasKey("keydown", notVk, from));
        if (elsewhere) {
            EXPECT_FALSE(elsewhere->HasKey("keydown", vk, fromElsewhere));
            EXPECT_FALSE(elsewhere->HasKey("keydown", notVk, fromElsewhere));
        }
    }

    VJoyDriver driver;
    TargetSession bound;  // target_window.exe, bound to kGame
    TargetSession other;  // the same program under another name: unbound
    std::unique_ptr<OrvaneHost> host;
};
}  // namespace

TEST_F(HostForeground, TheProgramInFrontSelectsItsBoundProfileOrTheInitialOne) {
    const std::wstring folder = ExeFolder();
    ASSERT_TRUE(CopyFileW((folder + L"target_window.exe").c_str(), (folder + kOtherProgram).c_str(), FALSE));
    ASSERT_TRUE(other.Start(60, kOtherProgram));
    // The unbound program is in front when the engine starts, before any
    // profile exists: nothing is selected yet.
    ASSERT_TRUE(host->API_BeginOrv());
    ASSERT_NO_FATAL_FAILURE(Configure());
    const struct Step {
        bool boundInFront;
        const wchar_t* profile;
        uint8_t key, otherKey;
    } steps[] = {
        {true, kGame, kGameKey, kDeskKey},
        {false, kDesk, kDeskKey, kGameKey},
        {true, kGame, kGameKey, kDeskKey},
        {false, kDesk, kDeskKey, kGameKey},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << (s.boundInFront ? "bound" : "unbound") << " program in front");
        HostTold().Clear();
        TargetSession& front = s.boundInFront ? bound : other;
        TargetSession& back = s.boundInFront ? other : bound;
        ASSERT_TRUE(front.Front());
        // The host hears of the switch: by the binding's display name, or
        // for the initial profile by the program's path.
        ASSERT_TRUE(WaitFor([&] {
            if (s.boundInFront) return ToldProfile(s.profile, kBoundName);
            std::lock_guard<std::mutex> g(HostTold().mutex);
            return std::any_of(HostTold().profilePages.begin(), HostTold().profilePages.end(),
                               [&](const ProfilePage& p) {
                                   return p.profile == s.profile && p.second == kPage && EndsWith(p.third, kOtherProgram);
                               });
        }));
        PressReaches(front, s.key, s.otherKey, &back);
    }
}

TEST_F(HostForeground, PreviewIsOnWhileTheHostsWindowIsInFrontAndOffWhenTheTargetIsBack) {
    HostWindow window{{0, 0, 320, 240}};
    ASSERT_TRUE(host->API_BeginOrv());
    host->API_SetMainHWND(window.Window());
    ASSERT_NO_FATAL_FAILURE(Configure());
    // The watcher's first look after Begin may come after the configuration
    // and switch profiles in the middle of a round: settle it on the bound
    // program first, through a foreground change it must report.
    ASSERT_TRUE(host->API_SetProfile(kDesk));
    HostTold().Clear();
    ASSERT_TRUE(window.Front());
    ASSERT_TRUE(bound.Front());
    ASSERT_TRUE(WaitFor([&] { return ToldProfile(kGame, kBoundName); }));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The host picks the initial profile while its target is in front:
        // the watcher switches only when the program in front changes.
        ASSERT_TRUE(host->API_SetProfile(kDesk));
        HostTold().Clear();
        ASSERT_TRUE(window.Front());
        // Reports flow only in preview: a button no function takes shows
        // when it is on.
        ASSERT_TRUE(driver.SetButton(0, kSpare, true));
        ASSERT_TRUE(PumpWaitFor([] { return ToldMask(1u << (kSpare - 1)); }));
        ASSERT_TRUE(driver.SetButton(0, kSpare, false));
        const size_t from = bound.LineCount();
        int injected = 0;
        auto pumpFor = [&](auto pred) {
            return WaitFor([&] {
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == kDeskKey) ++injected;
                    DispatchMessageW(&msg);
                }
                return pred();
            });
        };
        ASSERT_TRUE(driver.SetButton(0, kButton, true));
        EXPECT_TRUE(pumpFor([] { return ToldMask(1u << (kButton - 1)); })) << "OnButton gets the press";
        EXPECT_TRUE(pumpFor([] {
            return ToldAction([](const Previewed& a) { return a.profile == kDesk && HoldsKey(a, kDeskKey); });
        })) << "OnAction gets the key the profile would send";
        {
            std::lock_guard<std::mutex> g(HostTold().mutex);
            HostTold().actions.clear();
        }
        ASSERT_TRUE(driver.SetButton(0, kButton, false));
        EXPECT_TRUE(pumpFor([] {
            return ToldAction([](const Previewed& a) { return a.profile == kDesk && a.keys.empty(); });
        })) << "OnAction hears of the release";
        EXPECT_EQ(injected, 0) << "a key was injected in preview";
        EXPECT_FALSE(bound.HasKey("keydown", kDeskKey, from));
        EXPECT_FALSE(ToldAnyProfile()) << "the host's own program selects no profile";

        // The bound program back in front: preview ends (the host is told
        // of profile switches only outside it) and its profile's key is
        // injected again.
        ASSERT_TRUE(bound.Front());
        ASSERT_TRUE(WaitFor([] { return ToldProfile(kGame, kBoundName); }));
        HostTold().Clear();
        PressReaches(bound, kGameKey, kDeskKey, nullptr);
        EXPECT_FALSE(ToldAction([](const Previewed& a) { return HoldsKey(a, kGameKey); }))
            << "the output is injected, not previewed";
    }
}
