// The pointer moved by a stick through the shipped OrvaneRun.dll: the right
// stick's axis halves are bound to mouse movement, the target window in
// front records where the pointer goes. Relative moves under the X server
// are accelerated, so only directions and the stop are asserted.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VJoyDriver.h"
#include "support/OrvaneHost.h"
#include "support/TargetSession.h"
#include "support/WaitFor.h"

namespace {
constexpr const wchar_t* kProfile = L"mouse";
constexpr const wchar_t* kPage = L"main";
constexpr int kRx = 3, kRy = 4;  // the driver's axis numbers
// Slow enough (about 120 pixels a second at full deflection) that the
// pointer is far from the screen's edge when the stick comes back.
constexpr int kFactor = 4;
constexpr long kMoved = 20;  // pixels that count as a move

struct Bound {
    uint32_t trigger;
    int moveX, moveY;
};
const Bound kBindings[] = {
    {ORV_TRIGGER(ORV_CLASS_RX, ORV_SUB_POSITIVE), kFactor, 0},
    {ORV_TRIGGER(ORV_CLASS_RX, ORV_SUB_NEGATIVE), -kFactor, 0},
    {ORV_TRIGGER(ORV_CLASS_RY, ORV_SUB_POSITIVE), 0, kFactor},
    {ORV_TRIGGER(ORV_CLASS_RY, ORV_SUB_NEGATIVE), 0, -kFactor},
};

class HostMouse : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.Open());
        ASSERT_TRUE(driver.SetDeviceCount(1));
        ASSERT_TRUE(driver.Centre(0));
        host = std::make_unique<OrvaneHost>();
        ASSERT_TRUE(host->Complete());
        ASSERT_TRUE(target.Start());
        ASSERT_TRUE(host->API_BeginOrv());
        // Stick events are scaled by the joystick's scale and the profile's
        // multiplier; until the host sends the limits they are 0.
        ASSERT_TRUE(host->API_SetAssignJoyLimit(0, 0, 1, 99, 100, 0, 0));
        ASSERT_GE(host->API_AddProfile(kProfile, kPage, 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
        // Both pairs off: the right stick works as two axes.
        ASSERT_GE(host->API_AddPage(kProfile, kPage, -1, 0, 0, 0, 0, 0, 0), 0);
        const int32_t mouse = static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_MOUSE) | ORV_ACTION_MODE(ORV_MODE_PLAIN));
        for (const Bound& b : kBindings)
            ASSERT_GE(host->API_AddFunction(kProfile, kPage, static_cast<int32_t>(b.trigger), mouse, 0,
                                            static_cast<int32_t>(ORV_MOUSE_BLOCK(b.moveX, b.moveY, 0, 0)), 0, 0,
                                            ORV_NO_POSITION, 0, 0),
                      0);
        ASSERT_TRUE(host->API_SetProfile(kProfile));
    }
    void TearDown() override {
        if (host && host->API_EndOrv) host->API_EndOrv();
        host.reset();
        if (driver.IsOpen()) driver.Centre(0);
        target.Close(HasFailure());
    }

    // The pointer in the middle of the target's client area, once the
    // target has recorded it there.
    POINT PointerToMiddle() {
        const RECT& area = target.Client();
        POINT middle = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
        EXPECT_TRUE(SetCursorPos(middle.x, middle.y));
        EXPECT_TRUE(WaitFor([&] {
            return target.Has("cursor", [&](const RecordLine& l) {
                return l.Number("x") == middle.x && l.Number("y") == middle.y;
            }, lastMiddle);
        }));
        lastMiddle = target.LineCount();
        return middle;
    }

    VJoyDriver driver;
    TargetSession target;
    std::unique_ptr<OrvaneHost> host;
    size_t lastMiddle = 0;
};

// True once the pointer has not moved for `quietMs`.
bool PointerSettles(POINT& at, DWORD quietMs = 600) {
    GetCursorPos(&at);
    DWORD since = GetTickCount();
    return WaitFor([&] {
        POINT now;
        GetCursorPos(&now);
        if (now.x != at.x || now.y != at.y) {
            at = now;
            since = GetTickCount();
        }
        return GetTickCount() - since >= quietMs;
    });
}
}  // namespace

TEST_F(HostMouse, TheRightStickMovesThePointerItsWayAndStopsWhenCentred) {
    struct Row {
        const char* name;
        int axis;
        int32_t position;
        int dx, dy;  // the sign of the expected move on screen
    };
    const Row rows[] = {
        {"right", kRx, 1000, 1, 0},
        {"left", kRx, -1000, -1, 0},
        {"down", kRy, 1000, 0, 1},
        {"up", kRy, -1000, 0, -1},
    };
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const POINT start = PointerToMiddle();
        const size_t from = target.LineCount();
        const RECT& area = target.Client();
        ASSERT_TRUE(driver.SetAxis(0, r.axis, r.position));
        // Along the move: beyond kMoved pixels, seen as a cursor position
        // and as a mouse message of the window (client coordinates).
        auto along = [&](long x, long y) { return r.dx * (x - start.x) + r.dy * (y - start.y); };
        EXPECT_TRUE(WaitFor([&] {
            return target.Has("cursor", [&](const RecordLine& l) { return along(l.Number("x"), l.Number("y")) >= kMoved; },
                              from);
        }));
        EXPECT_TRUE(WaitFor([&] {
            return target.Has("mousemove", [&](const RecordLine& l) {
                return along(l.Number("x") + area.left, l.Number("y") + area.top) >= kMoved;
            }, from);
        }));
        ASSERT_TRUE(driver.SetAxis(0, r.axis, 0));
        POINT rest{};
        EXPECT_TRUE(PointerSettles(rest)) << "the pointer keeps moving with the stick centred";
        EXPECT_GE(along(rest.x, rest.y), kMoved);
        EXPECT_TRUE(rest.x > 0 && rest.x < width - 1 && rest.y > 0 && rest.y < height - 1)
            << "stopped by the screen's edge, not by the stick: " << rest.x << "," << rest.y;
        // Every position on the way: never against the stick, never across.
        const std::vector<RecordLine> lines = target.Lines();
        long last = 0;
        for (size_t i = from; i < lines.size(); ++i) {
            if (lines[i].word != "cursor") continue;
            const long x = lines[i].Number("x"), y = lines[i].Number("y");
            SCOPED_TRACE(lines[i].text);
            EXPECT_GE(along(x, y), last);
            last = along(x, y);
            if (r.dx == 0) {
                EXPECT_EQ(x, start.x);
            }
            if (r.dy == 0) {
                EXPECT_EQ(y, start.y);
            }
        }
    }
}
