#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/Callbacks.h"
#include "report/OrvReport.h"
#include "support/ScopedSeam.h"
#include "support/WaitFor.h"

// The callbacks run under the report lock: the thread test reads what they
// recorded under it too.
struct OrvReportTestAccess {
    static BaseLocker& Lock(OrvReport& report) { return report.lock; }
};

namespace {
// What the host callbacks saw; each call appends one row.
struct Seen {
    std::vector<std::vector<int32_t>> xyz, pair, slider, pov, button;
    std::vector<std::wstring> action;  // "profile|page|keys|motion|buttons"
    std::vector<std::wstring> launch;
} g_seen;

int32_t __stdcall OnXyz(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
                        int32_t i, int32_t j, int32_t k, int32_t l, int32_t m) {
    g_seen.xyz.push_back({a, b, c, d, e, f, g, h, i, j, k, l, m});
    return 0;
}
int32_t __stdcall OnPairCb(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
                           int32_t i, int32_t j, int32_t k) {
    g_seen.pair.push_back({a, b, c, d, e, f, g, h, i, j, k});
    return 0;
}
int32_t __stdcall OnSlider(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    g_seen.slider.push_back({a, b, c, d, e});
    return 0;
}
int32_t __stdcall OnPovCb(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h,
                          int32_t i) {
    g_seen.pov.push_back({a, b, c, d, e, f, g, h, i});
    return 0;
}
int32_t __stdcall OnButtonCb(int32_t joyId, uint32_t mask, const uint8_t* states, const int32_t* values) {
    g_seen.button.push_back({joyId, static_cast<int32_t>(mask), states[0], states[31], values[0], values[31]});
    return 0;
}
int32_t __stdcall OnActionCb(const wchar_t* profile, const wchar_t* page, const uint8_t* keys, int32_t keyCount,
                             int32_t sx, int32_t sy, int32_t hw, int32_t vw, int32_t ax, int32_t ay,
                             const uint8_t* buttons, int32_t buttonCount) {
    std::wstring row = std::wstring(profile) + L"|" + page + L"|";
    for (int i = 0; i < keyCount; ++i) row += std::to_wstring(keys[i]) + L",";
    row += L"|" + std::to_wstring(sx) + L"," + std::to_wstring(sy) + L"," + std::to_wstring(hw) + L"," +
           std::to_wstring(vw) + L"," + std::to_wstring(ax) + L"," + std::to_wstring(ay) + L"|";
    for (int i = 0; i < buttonCount; ++i) row += std::to_wstring(buttons[i]) + L",";
    g_seen.action.push_back(row);
    return 0;
}
int32_t __stdcall OnLaunchCb(const wchar_t* profile, const wchar_t* page, const wchar_t* program) {
    g_seen.launch.push_back(std::wstring(profile) + L"|" + page + L"|" + program);
    return 0;
}

void ClearCallbacks() {
    CallbackRegistry& cb = Callbacks();
    cb.xyzRot = nullptr;
    cb.pair = nullptr;
    cb.sliderTrigger = nullptr;
    cb.pov = nullptr;
    cb.button = nullptr;
    cb.action = nullptr;
    cb.launch = nullptr;
}

class Report : public testing::Test {
protected:
    void SetUp() override {
        g_seen = Seen{};
        CallbackRegistry& cb = Callbacks();
        cb.xyzRot = &OnXyz;
        cb.pair = &OnPairCb;
        cb.sliderTrigger = &OnSlider;
        cb.pov = &OnPovCb;
        cb.button = &OnButtonCb;
        cb.action = &OnActionCb;
        cb.launch = &OnLaunchCb;
    }
    void Enable(bool on) {
        report.SetEnabled(on);
    }
    static std::vector<int32_t> Xyz(int32_t base) {
        std::vector<int32_t> v(13);
        for (int i = 0; i < 13; ++i) v[i] = base + i;
        return v;
    }
    ScopedCallbacks callbacks;
    OrvReport report;
};
}  // namespace

TEST_F(Report, NothingIsStoredUntilEnabled) {
    report.PostXYZRot(0, Xyz(1).data());
    report.PostLaunch(L"p", L"g", L"prog");
    report.Deliver();
    EXPECT_TRUE(g_seen.xyz.empty());
    EXPECT_TRUE(g_seen.launch.empty());
}

TEST_F(Report, OnlyTheLastPostOfAPeriodIsDelivered) {
    Enable(true);
    for (int i = 0; i < 10; ++i) report.PostXYZRot(0, Xyz(100 * i).data());
    report.Deliver();
    ASSERT_EQ(g_seen.xyz.size(), 1u);
    EXPECT_EQ(g_seen.xyz[0], Xyz(900));
    report.Deliver();  // nothing new: nothing delivered
    EXPECT_EQ(g_seen.xyz.size(), 1u);
}

TEST_F(Report, EachKindReachesItsCallbackWithItsValues) {
    Enable(true);
    const int32_t pair[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const int32_t slider[5] = {1, 500, 600, 450, 550};
    const int32_t pov[9] = {1, 1, 0, 0, 8, 1000, 0, 0, 1000};
    uint8_t states[32] = {};
    int32_t values[32] = {};
    states[0] = 1;
    states[31] = 1;
    values[0] = 1000;
    values[31] = 600;
    const uint8_t keys[3] = {0x10, 0x41, 0x57};
    const int32_t motion[6] = {5, -5, 0, 30, -1, -1};
    const uint8_t buttons[1] = {2};
    report.PostPair(0, pair);
    report.PostSliderTrigger(0, slider);
    report.PostPov(0, pov);
    report.PostButton(0, 1, 0x80000001u, states, values);
    report.PostAction(L"prof", L"page", keys, 3, motion, buttons, 1);
    report.PostLaunch(L"prof", L"page", L"C:\\game.exe");
    report.Deliver();
    ASSERT_EQ(g_seen.pair.size(), 1u);
    EXPECT_EQ(g_seen.pair[0], std::vector<int32_t>(pair, pair + 11));
    ASSERT_EQ(g_seen.slider.size(), 1u);
    EXPECT_EQ(g_seen.slider[0], std::vector<int32_t>(slider, slider + 5));
    ASSERT_EQ(g_seen.pov.size(), 1u);
    EXPECT_EQ(g_seen.pov[0], std::vector<int32_t>(pov, pov + 9));
    ASSERT_EQ(g_seen.button.size(), 1u);
    EXPECT_EQ(g_seen.button[0], (std::vector<int32_t>{1, static_cast<int32_t>(0x80000001u), 1, 1, 1000, 600}));
    ASSERT_EQ(g_seen.action.size(), 1u);
    EXPECT_EQ(g_seen.action[0], L"prof|page|16,65,87,|5,-5,0,30,-1,-1|2,");
    ASSERT_EQ(g_seen.launch.size(), 1u);
    EXPECT_EQ(g_seen.launch[0], L"prof|page|C:\\game.exe");
}

TEST_F(Report, NeutralizeSendsRestValuesOnceForActiveSlotsOnly) {
    Enable(true);
    const uint8_t keys[1] = {0x41};
    const int32_t motion[6] = {1, 2, 3, 4, 100, 200};
    report.PostXYZRot(0, Xyz(7).data());
    report.PostAction(L"prof", L"page", keys, 1, motion, nullptr, 0);
    report.Deliver();
    g_seen = Seen{};
    Enable(false);
    report.Neutralize();
    report.Deliver();
    ASSERT_EQ(g_seen.xyz.size(), 1u);
    EXPECT_EQ(g_seen.xyz[0], std::vector<int32_t>(13, 0));
    ASSERT_EQ(g_seen.action.size(), 1u);
    EXPECT_EQ(g_seen.action[0], L"|||0,0,0,0,-1,-1|");
    // Kinds that never reported stay silent, and nothing more follows.
    EXPECT_TRUE(g_seen.pair.empty());
    EXPECT_TRUE(g_seen.launch.empty());
    report.PostXYZRot(0, Xyz(50).data());
    report.Neutralize();
    report.Deliver();
    EXPECT_EQ(g_seen.xyz.size(), 1u);
}

TEST_F(Report, PostWhileDisabledRestsAnActiveSlot) {
    Enable(true);
    report.PostXYZRot(0, Xyz(3).data());
    report.Deliver();
    Enable(false);
    report.PostXYZRot(0, Xyz(9).data());
    report.Deliver();
    ASSERT_EQ(g_seen.xyz.size(), 2u);
    EXPECT_EQ(g_seen.xyz[1], std::vector<int32_t>(13, 0));
}

TEST_F(Report, PassesWithoutCallbacksClearPendingAndIndexOutsideSlotsIsIgnored) {
    ClearCallbacks();
    Enable(true);
    report.PostXYZRot(0, Xyz(1).data());
    report.PostXYZRot(4, Xyz(2).data());
    report.PostXYZRot(-1, Xyz(3).data());
    report.Deliver();
    Callbacks().xyzRot = &OnXyz;
    report.Deliver();
    EXPECT_TRUE(g_seen.xyz.empty());
}

TEST_F(Report, ClearDropsEverythingUndeliveredAndKeepsEnabled) {
    Enable(true);
    report.PostXYZRot(0, Xyz(1).data());
    report.MarkStarted();
    report.Clear();
    EXPECT_FALSE(report.IsStarted());
    EXPECT_TRUE(report.IsEnabled());
    report.Deliver();
    EXPECT_TRUE(g_seen.xyz.empty());
}

TEST_F(Report, TheThreadDeliversWithinItsPeriod) {
    Enable(true);
    ASSERT_TRUE(report.StartThread());
    report.PostXYZRot(0, Xyz(5).data());
    // The report thread is the only reader of g_seen while it runs.
    EXPECT_TRUE(WaitFor([&] {
        LockGuard guard(OrvReportTestAccess::Lock(report));
        return !g_seen.xyz.empty();
    }));
    report.StopThread();
    EXPECT_EQ(g_seen.xyz[0], Xyz(5));
}
