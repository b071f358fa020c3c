// The foreground watcher against real windows: front apps in processes of
// their own and windows of this process.
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "watch/FrontWindows.h"
#include "watch/WatchForeground.h"

namespace {

// What the watcher reported, in order. The reports may come from the
// watcher's thread.
struct Reports {
    std::mutex mutex;
    std::vector<std::wstring> paths;
    std::vector<Rect4> rects;
    std::vector<HWND> fronts;

    void OnForeground(std::wstring path) {
        std::lock_guard<std::mutex> g(mutex);
        paths.push_back(std::move(path));
    }
    void OnWindowRect(int32_t l, int32_t t, int32_t r, int32_t b) {
        std::lock_guard<std::mutex> g(mutex);
        rects.push_back({l, t, r, b});
    }
    void OnFrontWindow(HWND front) {
        std::lock_guard<std::mutex> g(mutex);
        fronts.push_back(front);
    }
    std::vector<HWND> Fronts() {
        std::lock_guard<std::mutex> g(mutex);
        return fronts;
    }
    std::vector<std::wstring> Paths() {
        std::lock_guard<std::mutex> g(mutex);
        return paths;
    }
    std::vector<Rect4> Rects() {
        std::lock_guard<std::mutex> g(mutex);
        return rects;
    }
};

class WatchForegroundTest : public testing::Test {
protected:
    Reports reports;
    // Checks run by hand on the test thread unless a test starts the worker.
    ImplWatchForeground<Reports> watch{&reports};

    // Brings a window of `owner` forward and checks once, again until that
    // window stayed in front across the check: on a display without a window
    // manager a late focus event can hand the front back to the window before
    // for a moment.
    template <class Bring>
    bool CheckInFront(Bring bring, HWND owner) {
        return WaitFor([&] {
            if (!bring()) return false;
            const HWND before = GetForegroundWindow();
            watch.CheckForeground();
            return GetForegroundWindow() == before && TopOwner(before) == owner;
        });
    }
};

TEST_F(WatchForegroundTest, FirstCheckReportsTheFrontProgramAndRepeatsNothing) {
    const Rect4 rect{100, 120, 400, 320};
    FrontApp a(L"test_front_a.exe", rect);
    ASSERT_NE(a.ProcessId(), 0u);
    ASSERT_NE(a.Window(), nullptr);
    ASSERT_TRUE(CheckInFront([&] { return a.Front(); }, a.Window()));
    EXPECT_EQ(reports.Paths(), std::vector<std::wstring>{a.DevicePath()});
    EXPECT_EQ(reports.Rects(), std::vector<Rect4>{rect});
    // The reported path is the process query's device form, the same text
    // the configured drive-letter path converts to.
    EXPECT_EQ(a.DevicePath().rfind(L"\\Device\\", 0), 0u);
    watch.CheckForeground();
    EXPECT_EQ(reports.Paths().size(), 1u);
    EXPECT_EQ(reports.Rects().size(), 1u);
}

TEST_F(WatchForegroundTest, MovingAndResizingReportTheRectangleOnly) {
    FrontApp a(L"test_front_a.exe", {100, 120, 400, 320});
    ASSERT_TRUE(CheckInFront([&] { return a.Front(); }, a.Window()));
    const Rect4 steps[] = {
        {150, 160, 450, 360},  // moved
        {150, 160, 470, 340},  // resized
        {-40, 10, 180, 90},    // moved and resized, partly off screen
    };
    std::vector<Rect4> expected{{100, 120, 400, 320}};
    for (const Rect4& r : steps) {
        SCOPED_TRACE(testing::Message() << r[0] << "," << r[1] << "," << r[2] << "," << r[3]);
        ASSERT_TRUE(CheckInFront([&] { return a.Place(r); }, a.Window()));
        expected.push_back(r);
        EXPECT_EQ(reports.Rects(), expected);
    }
    EXPECT_EQ(reports.Paths(), std::vector<std::wstring>{a.DevicePath()});
}

TEST_F(WatchForegroundTest, AnOwnedDialogCountsAsItsTopOwner) {
    const Rect4 aRect{100, 120, 400, 320};
    const Rect4 bRect{600, 100, 900, 250};
    FrontApp a(L"test_front_a.exe", aRect);
    FrontApp b(L"test_front_b.exe", bRect);
    ASSERT_TRUE(CheckInFront([&] { return b.Front(); }, b.Window()));
    ASSERT_TRUE(CheckInFront([&] { return a.Dialog({700, 500, 780, 560}); }, a.Window()));
    EXPECT_EQ(reports.Paths(), (std::vector<std::wstring>{b.DevicePath(), a.DevicePath()}));
    // The owner's client area, not the dialog's.
    EXPECT_EQ(reports.Rects(), (std::vector<Rect4>{bRect, aRect}));
}

TEST_F(WatchForegroundTest, TwoWindowsOfOneProgramReportNoNewPath) {
    const Rect4 first{10, 10, 210, 110};
    const Rect4 second{20, 300, 270, 420};
    HostWindow one(first);
    HostWindow two(second);
    ASSERT_TRUE(CheckInFront([&] { return one.Front(); }, one.Window()));
    ASSERT_TRUE(CheckInFront([&] { return two.Front(); }, two.Window()));
    const std::wstring self = ToDevicePath(GetHostPath());
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(reports.Paths(), std::vector<std::wstring>{self});
    EXPECT_EQ(reports.Rects(), (std::vector<Rect4>{first, second}));
    // Whoever decides by the window itself hears of each new one.
    ASSERT_TRUE(CheckInFront([&] { return one.Front(); }, one.Window()));
    watch.CheckForeground();
    EXPECT_EQ(reports.Paths().size(), 1u);
    EXPECT_EQ(reports.Fronts(), (std::vector<HWND>{two.Window(), one.Window()}));
}

TEST_F(WatchForegroundTest, AWindowOfTheSameProgramIsReportedAfterAnotherProgram) {
    const Rect4 aRect{100, 120, 400, 320};
    HostWindow one({10, 10, 210, 110});
    HostWindow two({20, 300, 270, 420});
    FrontApp a(L"test_front_a.exe", aRect);
    ASSERT_TRUE(CheckInFront([&] { return one.Front(); }, one.Window()));
    ASSERT_TRUE(CheckInFront([&] { return a.Front(); }, a.Window()));
    // Back to this program through its other window: a new path, so no
    // separate notice of the window; then the first window again: one.
    ASSERT_TRUE(CheckInFront([&] { return two.Front(); }, two.Window()));
    EXPECT_TRUE(reports.Fronts().empty());
    ASSERT_TRUE(CheckInFront([&] { return one.Front(); }, one.Window()));
    EXPECT_EQ(reports.Fronts(), std::vector<HWND>{one.Window()});
    EXPECT_EQ(reports.Paths().size(), 3u);
}

TEST_F(WatchForegroundTest, AWakeUpChecksAtOnce) {
    const Rect4 aRect{100, 120, 400, 320};
    const Rect4 bRect{600, 100, 900, 250};
    FrontApp a(L"test_front_a.exe", aRect);
    FrontApp b(L"test_front_b.exe", bRect);
    ASSERT_TRUE(a.Front());
    // A period far beyond the waits below: only the wake-ups can explain a report.
    ASSERT_TRUE(watch.Start(600000));
    watch.Wake();
    EXPECT_TRUE(WaitFor([&] { return reports.Paths().size() == 1; }));
    ASSERT_TRUE(b.Front());
    watch.Wake();
    EXPECT_TRUE(WaitFor([&] { return reports.Paths().size() == 2; }));
    watch.Stop(1000);
    EXPECT_EQ(reports.Paths(), (std::vector<std::wstring>{a.DevicePath(), b.DevicePath()}));
    EXPECT_EQ(reports.Rects(), (std::vector<Rect4>{aRect, bRect}));
}

TEST_F(WatchForegroundTest, TheStateSurvivesAStopAndStart) {
    const Rect4 aRect{100, 120, 400, 320};
    FrontApp a(L"test_front_a.exe", aRect);
    ASSERT_TRUE(a.Front());
    ASSERT_TRUE(watch.Start(50));
    ASSERT_TRUE(WaitFor([&] { return reports.Rects().size() == 1; }));
    watch.Stop(1000);
    ASSERT_TRUE(a.Place({120, 120, 420, 320}));
    ASSERT_TRUE(watch.Start(50));
    ASSERT_TRUE(WaitFor([&] { return reports.Rects().size() == 2; }));
    watch.Stop(1000);
    // After the restart only the rectangle differed.
    EXPECT_EQ(reports.Paths(), std::vector<std::wstring>{a.DevicePath()});
    EXPECT_EQ(reports.Rects().back(), (Rect4{120, 120, 420, 320}));
}

TEST(WatchForegroundOwner, ANullOwnerIsRefused) {
    try {
        ImplWatchForeground<Reports> watch(nullptr);
        FAIL() << "constructed";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "ImplWatchForegroundPath, null pointer");
    }
}

TEST(ProcessPath, TheWindowsOwnProcessInDeviceForm) {
    HostWindow own({0, 0, 50, 50});
    const std::wstring self = ToDevicePath(GetHostPath());
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(GetProcessPath(own.Window()), self);
    EXPECT_EQ(GetProcessPath(nullptr), L"");
}
}  // namespace
