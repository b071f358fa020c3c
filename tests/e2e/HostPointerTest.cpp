// Absolute pointer targets through the shipped OrvaneRun.dll: a button whose
// mouse function carries a position sends the pointer there, and the target
// window in front records where it lands, pixel for pixel.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "VJoyDriver.h"
#include "support/OrvaneHost.h"
#include "support/TargetSession.h"
#include "support/WaitFor.h"

namespace {
constexpr const wchar_t* kProfile = L"pointer";
constexpr const wchar_t* kPage = L"main";
constexpr int32_t kPositioned = static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_MOUSE) | ORV_ACTION_MODE(ORV_MODE_PLAIN) |
                                                     ORV_ACTION_USE_POSITION);

class HostPointer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.Open());
        ASSERT_TRUE(driver.SetDeviceCount(1));
        ASSERT_TRUE(driver.Centre(0));
        host = std::make_unique<OrvaneHost>();
        ASSERT_TRUE(host->Complete());
        ASSERT_TRUE(target.Start());
        ASSERT_TRUE(host->API_BeginOrv());
        ASSERT_GE(host->API_AddProfile(kProfile, kPage, 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
        ASSERT_GE(host->API_AddPage(kProfile, kPage, -1, 0, 0, 0, 0, 0, 0), 0);
        ASSERT_TRUE(host->API_SetProfile(kProfile));
    }
    void TearDown() override {
        if (host && host->API_EndOrv) host->API_EndOrv();
        host.reset();
        if (driver.IsOpen()) driver.Centre(0);
        target.Close(HasFailure());
    }
    // Whether the target records the cursor at (x, y) after line `from`.
    bool CursorAt(long x, long y, size_t from) {
        return WaitFor([&] {
            return target.Has("cursor", [&](const RecordLine& l) { return l.Number("x") == x && l.Number("y") == y; },
                              from);
        });
    }

    VJoyDriver driver;
    TargetSession target;
    std::unique_ptr<OrvaneHost> host;
};
}  // namespace

TEST_F(HostPointer, ATargetLandsOnItsPixelAndOneBeyondTheDesktopOnItsEdge) {
    const long left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const long right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1;
    const long bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1;
    ASSERT_GT(right, 100);
    ASSERT_GT(bottom, 100);
    struct Row { const char* name; int32_t x, y; long landX, landY; };
    const Row rows[] = {
        {"next to the corner", 1, 1, 1, 1},
        {"inside", right / 2 + 1, bottom / 3, right / 2 + 1, bottom / 3},
        {"the last pixel", right, bottom, right, bottom},
        {"one before the last", right - 1, bottom - 1, right - 1, bottom - 1},
        // Beyond 32768 a 32-bit product with 65535 overflows.
        {"far beyond the right edge", 40000, 7, right, 7},
        {"the largest target", 65534, 65534, right, bottom},
    };
    // One button per row, so that no change of a function refreshes an
    // action the engine still holds.
    int32_t button = 1;
    for (const Row& r : rows) {
        ASSERT_GE(host->API_AddFunction(kProfile, kPage, static_cast<int32_t>(ORV_BUTTON(button++)), kPositioned, 0,
                                        static_cast<int32_t>(ORV_MOUSE_BLOCK(0, 0, 0, 0)), 0, 0,
                                        static_cast<int32_t>(ORV_POSITION_WORD(r.x, r.y)), 0, 0),
                  0);
    }
    button = 1;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row's pixel differs from the one before, so landing there is
        // a change the target records.
        const size_t from = target.LineCount();
        ASSERT_TRUE(driver.SetButton(0, button, true));
        EXPECT_TRUE(CursorAt(r.landX, r.landY, from));
        ASSERT_TRUE(driver.SetButton(0, button, false));
        ++button;
    }
}
