// The engine host's control operations as the host's live reports see them:
// switching reports off after activity sends each active kind's rest values
// once, nothing when nothing was reported; the enabled flag outlives End.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

#include "frame/Callbacks.h"
#include "main/OrvMain.h"
#include "support/ScopedSeam.h"
#include "support/WaitFor.h"

namespace {
struct Seen {
    std::vector<std::vector<int32_t>> xyz, pov, button;
};
std::mutex g_mutex;
Seen g_seen;

int32_t ORV_CALLBACK OnXyz(int32_t id, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry, int32_t rz,
                           int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_seen.xyz.push_back({id, x, y, z, rx, ry, rz, a0, a1, a2, a3, a4, a5});
    return 0;
}
int32_t ORV_CALLBACK OnPov(int32_t id, int32_t d0, int32_t d1, int32_t d2, int32_t d3, int32_t p0, int32_t p1,
                           int32_t p2, int32_t p3) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_seen.pov.push_back({id, d0, d1, d2, d3, p0, p1, p2, p3});
    return 0;
}
int32_t ORV_CALLBACK OnButton(int32_t id, uint32_t mask, const uint8_t* states, const int32_t* presses) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_seen.button.push_back({id, static_cast<int32_t>(mask), states[0], states[31], presses[0], presses[31]});
    return 0;
}
Seen Taken() {
    std::lock_guard<std::mutex> g(g_mutex);
    Seen s = g_seen;
    g_seen = Seen{};
    return s;
}

class OrvMainReports : public testing::Test {
protected:
    void SetUp() override {
        Taken();
        Callbacks().xyzRot = &OnXyz;
        Callbacks().pov = &OnPov;
        Callbacks().button = &OnButton;
    }
    // Live values as the joystick input raises them while the host previews.
    void Activity() {
        uint8_t states[32] = {};
        int32_t presses[32] = {};
        states[0] = 1;
        presses[0] = 700;
        engine.OnXYZRot(0, 3, 10, 20, 30, 40, 50, 60, 1, 2, 3, 4, 5, 6);
        engine.OnButton(0, 3, 1, states, presses);
    }
    ScopedCallbacks callbacks;
    OrvMain engine;  // threads not started: the test delivers by hand
};

TEST_F(OrvMainReports, SwitchingOffAfterActivitySendsOneRestReportPerActiveKind) {
    struct Row {
        const char* what;
        std::function<bool(OrvMain&)> off;
    } rows[] = {
        {"Report(false)", [](OrvMain& e) { return e.Report(false); }},
        {"Control(false)", [](OrvMain& e) { e.Control(false); return true; }},
        {"Pause()", [](OrvMain& e) { return e.Pause(); }},
        {"Reset()", [](OrvMain& e) { e.Reset(); return true; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Reports on again and the engine on; with no profile there is
        // nothing to activate, so their results do not matter here.
        engine.Resume();
        engine.Control(true);
        Activity();
        engine.report.Deliver();
        Seen live = Taken();
        ASSERT_EQ(live.xyz.size(), 1u);
        ASSERT_EQ(live.button.size(), 1u);
        ASSERT_TRUE(row.off(engine));
        engine.report.Deliver();
        Seen rest = Taken();
        ASSERT_EQ(rest.xyz.size(), 1u);
        EXPECT_EQ(rest.xyz[0], std::vector<int32_t>(13, 0));
        ASSERT_EQ(rest.button.size(), 1u);
        EXPECT_EQ(rest.button[0], (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
        EXPECT_TRUE(rest.pov.empty());  // never reported, never rested
        engine.report.Deliver();
        Seen after = Taken();
        EXPECT_TRUE(after.xyz.empty() && after.button.empty());
    }
}

TEST_F(OrvMainReports, SwitchingOffWithoutActivityReportsNothing) {
    ASSERT_TRUE(engine.Report(true));
    ASSERT_TRUE(engine.Report(false));
    engine.report.Deliver();
    ASSERT_TRUE(engine.Report(true));
    ASSERT_TRUE(engine.Pause());
    engine.report.Deliver();
    Seen s = Taken();
    EXPECT_TRUE(s.xyz.empty());
    EXPECT_TRUE(s.pov.empty());
    EXPECT_TRUE(s.button.empty());
}

TEST_F(OrvMainReports, TheEnabledFlagOutlivesEndAndBegin) {
    ASSERT_TRUE(engine.Begin());
    ASSERT_TRUE(engine.Report(true));
    ASSERT_TRUE(engine.End());
    ASSERT_TRUE(engine.Begin());
    EXPECT_TRUE(engine.report.IsEnabled());
    // Live values reach the host through the report thread at once. Posted
    // to the queue itself: whether the input routes them there depends on
    // the window the foreground watcher finds in front, not on this flag.
    const int32_t values[] = {5, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0};
    engine.report.PostXYZRot(0, values);
    EXPECT_TRUE(WaitFor([] {
        std::lock_guard<std::mutex> g(g_mutex);
        return !g_seen.xyz.empty();
    }));
    ASSERT_TRUE(engine.End());
    EXPECT_EQ(Taken().xyz.at(0), (std::vector<int32_t>{5, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}));
}
}  // namespace
