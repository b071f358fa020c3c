// The recording path of the end-to-end tests: real SendInput from this
// process reaches the target window, in front, and it writes down exactly
// what arrived.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TargetSession.h"

namespace {
// As the engine's output sends keys: virtual key and scan code.
void SendKey(WORD vk, WORD scan, bool extended, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = scan;
    // With KEYEVENTF_SCANCODE the system takes the key from wScan and ignores wVk, so the virtual
    // key the target records is the keyboard layout's translation of the scan code. The extended
    // flag is part of the key's identity: 0x4D alone is the numeric pad's 6, with the flag it is
    // the right arrow.
    in.ki.dwFlags = KEYEVENTF_SCANCODE | (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
    in.ki.dwExtraInfo = GetMessageExtraInfo();
    // SendInput returns how many events it inserted, 0 when input is blocked. A failed assertion
    // here leaves only this helper; the calling test goes on.
    ASSERT_EQ(SendInput(1, &in, sizeof in), 1u);
}

void SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = dx;
    in.mi.dy = dy;
    in.mi.dwFlags = flags;
    in.mi.dwExtraInfo = GetMessageExtraInfo();
    ASSERT_EQ(SendInput(1, &in, sizeof in), 1u);
}

class TargetWindow : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(target.Start()) << "the target window came up in front"; }
    void TearDown() override { target.Close(HasFailure()); }

    TargetSession target;
};
}  // namespace

TEST_F(TargetWindow, RecordsInjectedKeysWithVirtualKeyAndScanCode) {
    struct Row {
        WORD scan;
        bool extended;
        long vk;
    };
    // The expected virtual keys of the letters hold for a layout with A at scan code 0x1E and W at
    // 0x11, such as US QWERTY.
    const Row rows[] = {{0x1E, false, 'A'}, {0x39, false, VK_SPACE}, {0x11, false, 'W'}, {0x4D, true, VK_RIGHT}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.vk);
        // Both searches of a row start here, so lines left by earlier rows cannot satisfy them.
        size_t before = target.LineCount();
        SendKey(static_cast<WORD>(r.vk), r.scan, r.extended, false);
        EXPECT_TRUE(WaitFor([&] {
            return target.Has("keydown", [&](const RecordLine& l) {
                return l.Number("vk", 16) == r.vk && l.Number("scan", 16) == r.scan && l.Number("ext") == r.extended;
            }, before);
        }));
        // Sent even if the key down was not recorded, because EXPECT does not leave the test;
        // otherwise the key would stay held for the next rows.
        SendKey(static_cast<WORD>(r.vk), r.scan, r.extended, true);
        EXPECT_TRUE(WaitFor([&] {
            return target.Has("keyup", [&](const RecordLine& l) {
                return l.Number("vk", 16) == r.vk && l.Number("scan", 16) == r.scan;
            }, before);
        }));
    }
}

namespace {
long long Counter() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}
}  // namespace

TEST_F(TargetWindow, StampsEachKeyWithThePerformanceCounterOfThisMachine) {
    // Latency measurements subtract this process's counter from the
    // target's: both must be one clock.
    size_t before = target.LineCount();
    // Read before the first event goes out. With `seen`, read after the key up is on record, it
    // encloses both stamps: sent <= keydown <= keyup <= seen.
    const long long sent = Counter();
    SendKey('Q', 0x10, false, false);
    SendKey('Q', 0x10, false, true);
    ASSERT_TRUE(WaitFor([&] { return target.HasKey("keyup", 'Q', before); }));
    const long long seen = Counter();
    long long previous = sent;
    for (const char* word : {"keydown", "keyup"}) {
        SCOPED_TRACE(word);
        ASSERT_TRUE(target.Has(word, [&](const RecordLine& l) {
            if (l.Number("vk", 16) != 'Q') return false;
            // Parsed as 64 bits: a Windows long has 32, and a counter running at 10 MHz outgrows
            // that in under four minutes.
            const long long stamp = std::strtoll(l.Value("qpc").c_str(), nullptr, 10);
            EXPECT_GE(stamp, previous);
            EXPECT_LE(stamp, seen);
            // Raises the lower bound for the next word, so the key up may not be stamped earlier
            // than the key down.
            previous = stamp;
            return true;
        }, before));
    }
}

TEST_F(TargetWindow, RecordsPointerMovesAndButtons) {
    const RECT& area = target.Client();
    POINT start = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    ASSERT_TRUE(SetCursorPos(start.x, start.y));
    ASSERT_TRUE(WaitFor([&] {
        return target.Has("cursor", [&](const RecordLine& l) { return l.Number("x") == start.x && l.Number("y") == start.y; });
    }));
    // An absolute move lands on its pixel; a relative one goes where the
    // pointer speed takes it, which the record must show as it is.
    POINT spot = {start.x + 40, start.y - 30};
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    size_t before = target.LineCount();
    // Absolute coordinates divide the primary screen into 65536 steps whatever its resolution.
    // Adding half the width before dividing rounds to the nearest step: at 1920 pixels, x = 1000
    // gives 34133.
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, (spot.x * 65536 + width / 2) / width,
              (spot.y * 65536 + height / 2) / height);
    EXPECT_TRUE(WaitFor([&] {
        return target.Has("cursor", [&](const RecordLine& l) { return l.Number("x") == spot.x && l.Number("y") == spot.y; },
                   before);
    }));
    // The cursor lines hold screen coordinates, the mousemove lines client ones, hence the
    // subtraction of the client area's corner.
    EXPECT_TRUE(WaitFor([&] {
        return target.Has("mousemove", [&](const RecordLine& l) {
            return l.Number("x") == spot.x - area.left && l.Number("y") == spot.y - area.top;
        }, before);
    }));
    before = target.LineCount();
    SendMouse(MOUSEEVENTF_MOVE, 10, 6);
    POINT moved{};
    // Waits for any change in x, since pointer speed and acceleration decide how far 10 units go.
    // The position read here is then what the record has to show.
    ASSERT_TRUE(WaitFor([&] { return GetCursorPos(&moved) && moved.x != spot.x; }));
    EXPECT_GT(moved.x, spot.x);
    EXPECT_GT(moved.y, spot.y);
    EXPECT_TRUE(WaitFor([&] {
        return target.Has("mousemove", [&](const RecordLine& l) {
            return l.Number("x") == moved.x - area.left && l.Number("y") == moved.y - area.top;
        }, before);
    }));
    struct Row {
        DWORD down, up;
        const char* name;
    };
    const Row rows[] = {{MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, "left"},
                        {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, "right"},
                        {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, "middle"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        before = target.LineCount();
        // Press and release both go out before anything is checked, so a failed expectation leaves
        // no button held.
        SendMouse(r.down);
        SendMouse(r.up);
        // The spaces on both sides make the name match as a whole word, which also means another
        // field has to follow it on the line.
        auto named = [&](const RecordLine& l) { return l.text.find(std::string(" ") + r.name + " ") != std::string::npos; };
        EXPECT_TRUE(WaitFor([&] { return target.Has("buttondown", named, before); }));
        EXPECT_TRUE(WaitFor([&] { return target.Has("buttonup", named, before); }));
    }
}
