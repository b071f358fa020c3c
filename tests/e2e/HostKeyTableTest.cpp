// Every key a function can name, typed through the shipped OrvaneRun.dll
// with the virtual controller into the target window: the virtual key, scan
// code and extended bit of each WM_KEYDOWN / WM_KEYUP it records, against a
// US keyboard's scan code set 1 written out here.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VJoyDriver.h"
#include "support/OrvaneHost.h"
#include "support/TargetSession.h"
#include "support/WaitFor.h"

namespace {
constexpr const wchar_t* kProfile = L"keytable";
constexpr const wchar_t* kPage = L"main";
// One button serves the whole table: the function bound to it is given a new key for each row.
constexpr int32_t kButton = 1;

// What a window receives for a key. Wine's layout under the X server used
// here knows some keys as virtual keys only, without a scan code; it sends
// those with a scan code of 0, which is not what Windows delivers.
enum Wine { kFaithful, kNoScanCode };
// One row of expectations. `sent` goes into the function, `received` finds the line in the
// target's record, and `scan` and `extended` are then compared with that line.
struct Key {
    uint8_t sent;      // the virtual key the function names
    // The side of a modifier survives only in the other two fields: VK_RSHIFT arrives as VK_SHIFT
    // with scan code 0x36 instead of 0x2A, and VK_RCONTROL as VK_CONTROL with the same 0x1D but
    // the extended bit set.
    uint8_t received;  // wParam: the left and right modifiers arrive as the generic ones
    uint8_t scan;
    // Needed to tell keys with equal scan codes apart: 0x52 is Insert with the bit and keypad 0
    // without it.
    bool extended;
    // kNoScanCode rows are skipped under Wine and checked in full on Windows.
    Wine wine;
    // False drops the check of the press on Windows only; under Wine the press is still expected,
    // and the release is checked on both.
    bool pressSeen = true;  // Windows keeps the press of Print Screen to itself
};

// Set 1 make codes; "extended" is the E0 prefix. Keypad digits as Windows
// turns their scan codes into keys with Num Lock on.
const Key kKeys[] = {
    // Letters.
    {'A', 'A', 0x1E, false, kFaithful}, {'B', 'B', 0x30, false, kFaithful}, {'C', 'C', 0x2E, false, kFaithful},
    {'D', 'D', 0x20, false, kFaithful}, {'E', 'E', 0x12, false, kFaithful}, {'F', 'F', 0x21, false, kFaithful},
    {'G', 'G', 0x22, false, kFaithful}, {'H', 'H', 0x23, false, kFaithful}, {'I', 'I', 0x17, false, kFaithful},
    {'J', 'J', 0x24, false, kFaithful}, {'K', 'K', 0x25, false, kFaithful}, {'L', 'L', 0x26, false, kFaithful},
    {'M', 'M', 0x32, false, kFaithful}, {'N', 'N', 0x31, false, kFaithful}, {'O', 'O', 0x18, false, kFaithful},
    {'P', 'P', 0x19, false, kFaithful}, {'Q', 'Q', 0x10, false, kFaithful}, {'R', 'R', 0x13, false, kFaithful},
    {'S', 'S', 0x1F, false, kFaithful}, {'T', 'T', 0x14, false, kFaithful}, {'U', 'U', 0x16, false, kFaithful},
    {'V', 'V', 0x2F, false, kFaithful}, {'W', 'W', 0x11, false, kFaithful}, {'X', 'X', 0x2D, false, kFaithful},
    {'Y', 'Y', 0x15, false, kFaithful}, {'Z', 'Z', 0x2C, false, kFaithful},
    // Digits.
    {'1', '1', 0x02, false, kFaithful}, {'2', '2', 0x03, false, kFaithful}, {'3', '3', 0x04, false, kFaithful},
    {'4', '4', 0x05, false, kFaithful}, {'5', '5', 0x06, false, kFaithful}, {'6', '6', 0x07, false, kFaithful},
    {'7', '7', 0x08, false, kFaithful}, {'8', '8', 0x09, false, kFaithful}, {'9', '9', 0x0A, false, kFaithful},
    {'0', '0', 0x0B, false, kFaithful},
    // Function keys.
    {VK_F1, VK_F1, 0x3B, false, kFaithful}, {VK_F2, VK_F2, 0x3C, false, kFaithful},
    {VK_F3, VK_F3, 0x3D, false, kFaithful}, {VK_F4, VK_F4, 0x3E, false, kFaithful},
    {VK_F5, VK_F5, 0x3F, false, kFaithful}, {VK_F6, VK_F6, 0x40, false, kFaithful},
    {VK_F7, VK_F7, 0x41, false, kFaithful}, {VK_F8, VK_F8, 0x42, false, kFaithful},
    {VK_F9, VK_F9, 0x43, false, kFaithful}, {VK_F10, VK_F10, 0x44, false, kFaithful},
    {VK_F11, VK_F11, 0x57, false, kFaithful}, {VK_F12, VK_F12, 0x58, false, kFaithful},
    {VK_F13, VK_F13, 0x64, false, kNoScanCode}, {VK_F14, VK_F14, 0x65, false, kNoScanCode},
    {VK_F15, VK_F15, 0x66, false, kNoScanCode}, {VK_F16, VK_F16, 0x67, false, kNoScanCode},
    {VK_F17, VK_F17, 0x68, false, kNoScanCode}, {VK_F18, VK_F18, 0x69, false, kNoScanCode},
    {VK_F19, VK_F19, 0x6A, false, kNoScanCode}, {VK_F20, VK_F20, 0x6B, false, kNoScanCode},
    {VK_F21, VK_F21, 0x6C, false, kNoScanCode}, {VK_F22, VK_F22, 0x6D, false, kNoScanCode},
    {VK_F23, VK_F23, 0x6E, false, kNoScanCode}, {VK_F24, VK_F24, 0x76, false, kNoScanCode},
    // Editing and navigation.
    {VK_ESCAPE, VK_ESCAPE, 0x01, false, kFaithful}, {VK_BACK, VK_BACK, 0x0E, false, kFaithful},
    {VK_TAB, VK_TAB, 0x0F, false, kFaithful}, {VK_RETURN, VK_RETURN, 0x1C, false, kFaithful},
    {VK_SPACE, VK_SPACE, 0x39, false, kFaithful}, {VK_CAPITAL, VK_CAPITAL, 0x3A, false, kFaithful},
    {VK_SCROLL, VK_SCROLL, 0x46, false, kFaithful}, {VK_PAUSE, VK_PAUSE, 0x45, false, kFaithful},
    {VK_SNAPSHOT, VK_SNAPSHOT, 0x37, true, kFaithful, false},
    {VK_INSERT, VK_INSERT, 0x52, true, kFaithful}, {VK_DELETE, VK_DELETE, 0x53, true, kFaithful},
    {VK_HOME, VK_HOME, 0x47, true, kFaithful}, {VK_END, VK_END, 0x4F, true, kFaithful},
    {VK_PRIOR, VK_PRIOR, 0x49, true, kFaithful}, {VK_NEXT, VK_NEXT, 0x51, true, kFaithful},
    {VK_LEFT, VK_LEFT, 0x4B, true, kFaithful}, {VK_UP, VK_UP, 0x48, true, kFaithful},
    {VK_RIGHT, VK_RIGHT, 0x4D, true, kFaithful}, {VK_DOWN, VK_DOWN, 0x50, true, kFaithful},
    // Keypad.
    {VK_NUMLOCK, VK_NUMLOCK, 0x45, true, kFaithful}, {VK_DIVIDE, VK_DIVIDE, 0x35, true, kFaithful},
    {VK_MULTIPLY, VK_MULTIPLY, 0x37, false, kFaithful}, {VK_SUBTRACT, VK_SUBTRACT, 0x4A, false, kFaithful},
    {VK_ADD, VK_ADD, 0x4E, false, kFaithful}, {VK_DECIMAL, VK_DECIMAL, 0x53, false, kFaithful},
    {VK_CLEAR, VK_CLEAR, 0x4C, false, kFaithful},
    {VK_NUMPAD0, VK_NUMPAD0, 0x52, false, kNoScanCode}, {VK_NUMPAD1, VK_NUMPAD1, 0x4F, false, kNoScanCode},
    {VK_NUMPAD2, VK_NUMPAD2, 0x50, false, kNoScanCode}, {VK_NUMPAD3, VK_NUMPAD3, 0x51, false, kNoScanCode},
    {VK_NUMPAD4, VK_NUMPAD4, 0x4B, false, kNoScanCode}, {VK_NUMPAD5, VK_NUMPAD5, 0x4C, false, kNoScanCode},
    {VK_NUMPAD6, VK_NUMPAD6, 0x4D, false, kNoScanCode}, {VK_NUMPAD7, VK_NUMPAD7, 0x47, false, kNoScanCode},
    {VK_NUMPAD8, VK_NUMPAD8, 0x48, false, kNoScanCode}, {VK_NUMPAD9, VK_NUMPAD9, 0x49, false, kNoScanCode},
    // Modifiers, generic, left and right.
    {VK_SHIFT, VK_SHIFT, 0x2A, false, kFaithful}, {VK_LSHIFT, VK_SHIFT, 0x2A, false, kFaithful},
    {VK_RSHIFT, VK_SHIFT, 0x36, false, kFaithful},
    {VK_CONTROL, VK_CONTROL, 0x1D, false, kFaithful}, {VK_LCONTROL, VK_CONTROL, 0x1D, false, kFaithful},
    {VK_RCONTROL, VK_CONTROL, 0x1D, true, kFaithful},
    {VK_MENU, VK_MENU, 0x38, false, kFaithful}, {VK_LMENU, VK_MENU, 0x38, false, kFaithful},
    {VK_RMENU, VK_MENU, 0x38, true, kFaithful},
    {VK_LWIN, VK_LWIN, 0x5B, true, kFaithful}, {VK_RWIN, VK_RWIN, 0x5C, true, kFaithful},
    {VK_APPS, VK_APPS, 0x5D, true, kFaithful},
    // OEM keys of the US layout, and the 102nd key.
    {VK_OEM_1, VK_OEM_1, 0x27, false, kFaithful}, {VK_OEM_PLUS, VK_OEM_PLUS, 0x0D, false, kFaithful},
    {VK_OEM_COMMA, VK_OEM_COMMA, 0x33, false, kFaithful}, {VK_OEM_MINUS, VK_OEM_MINUS, 0x0C, false, kFaithful},
    {VK_OEM_PERIOD, VK_OEM_PERIOD, 0x34, false, kFaithful}, {VK_OEM_2, VK_OEM_2, 0x35, false, kFaithful},
    {VK_OEM_3, VK_OEM_3, 0x29, false, kFaithful}, {VK_OEM_4, VK_OEM_4, 0x1A, false, kFaithful},
    {VK_OEM_5, VK_OEM_5, 0x2B, false, kFaithful}, {VK_OEM_6, VK_OEM_6, 0x1B, false, kFaithful},
    {VK_OEM_7, VK_OEM_7, 0x28, false, kFaithful}, {VK_OEM_102, VK_OEM_102, 0x56, false, kFaithful},
    // Browser, volume, media and launch keys.
    {VK_BROWSER_BACK, VK_BROWSER_BACK, 0x6A, true, kNoScanCode},
    {VK_BROWSER_FORWARD, VK_BROWSER_FORWARD, 0x69, true, kNoScanCode},
    {VK_BROWSER_REFRESH, VK_BROWSER_REFRESH, 0x67, true, kNoScanCode},
    {VK_BROWSER_STOP, VK_BROWSER_STOP, 0x68, true, kNoScanCode},
    {VK_BROWSER_SEARCH, VK_BROWSER_SEARCH, 0x65, true, kNoScanCode},
    {VK_BROWSER_FAVORITES, VK_BROWSER_FAVORITES, 0x66, true, kNoScanCode},
    {VK_BROWSER_HOME, VK_BROWSER_HOME, 0x32, true, kNoScanCode},
    {VK_VOLUME_MUTE, VK_VOLUME_MUTE, 0x20, true, kNoScanCode},
    {VK_VOLUME_DOWN, VK_VOLUME_DOWN, 0x2E, true, kNoScanCode},
    {VK_VOLUME_UP, VK_VOLUME_UP, 0x30, true, kNoScanCode},
    {VK_MEDIA_NEXT_TRACK, VK_MEDIA_NEXT_TRACK, 0x19, true, kNoScanCode},
    {VK_MEDIA_PREV_TRACK, VK_MEDIA_PREV_TRACK, 0x10, true, kNoScanCode},
    {VK_MEDIA_STOP, VK_MEDIA_STOP, 0x24, true, kNoScanCode},
    {VK_MEDIA_PLAY_PAUSE, VK_MEDIA_PLAY_PAUSE, 0x22, true, kNoScanCode},
    {VK_LAUNCH_MAIL, VK_LAUNCH_MAIL, 0x6C, true, kNoScanCode},
    {VK_LAUNCH_MEDIA_SELECT, VK_LAUNCH_MEDIA_SELECT, 0x6D, true, kNoScanCode},
    {VK_LAUNCH_APP1, VK_LAUNCH_APP1, 0x6B, true, kNoScanCode},
    {VK_LAUNCH_APP2, VK_LAUNCH_APP2, 0x21, true, kNoScanCode},
};

// Wine's ntdll exports this function and the one of Windows does not. The module is loaded in
// every process, so asking for its handle is enough and there is nothing to free.
bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Sets up the whole path a key takes: virtual controller, engine, target window. The setup runs
// once, and the single test then walks the table on the same session by changing only the
// function's key.
class HostKeyTable : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.Open());
        // One controller at rest has to exist before Begin, so that the engine finds it and no
        // input left from an earlier test counts as a press.
        ASSERT_TRUE(driver.SetDeviceCount(1));
        ASSERT_TRUE(driver.Centre(0));
        host = std::make_unique<OrvaneHost>();
        ASSERT_TRUE(host->Complete());
        // The header's export, resolved here: the shared host helper has no
        // use for it elsewhere.
        updateFunction = HostProc<decltype(updateFunction)>(host->dll, "API_UpdateFunction");
        // A missing export is caught here, before the test calls through the pointer.
        ASSERT_NE(updateFunction, nullptr);
        // The target is started before the engine so that a window is there to receive the keys.
        // This fixture names no main window to the host, because preview would keep the keys from
        // being injected.
        ASSERT_TRUE(target.Start());
        ASSERT_TRUE(host->API_BeginOrv());
        ASSERT_GE(host->API_AddProfile(kProfile, kPage, 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
        ASSERT_GE(host->API_AddPage(kProfile, kPage, -1, 0, 0, 0, 0, 0, 0), 0);
        // The 'A' is only a starting value. The test replaces it before the first press, and with
        // it the key for every later row.
        ASSERT_GE(host->API_AddFunction(kProfile, kPage, static_cast<int32_t>(ORV_BUTTON(kButton)), kKeysPlain, 0,
                                        static_cast<int32_t>(ORV_KEYS('A', 0, 0, 0)), 0, 0, ORV_NO_POSITION, 0, 0),
                  0);
        // Selected last, once profile, page and function are all in place.
        ASSERT_TRUE(host->API_SetProfile(kProfile));
    }
    // Runs after a failed SetUp too, hence the checks on host and driver. The engine is stopped
    // first; centring the driver then clears a button that an assertion between press and release
    // would leave held down.
    void TearDown() override {
        if (host && host->API_EndOrv) host->API_EndOrv();
        host.reset();
        if (driver.IsOpen()) driver.Centre(0);
        target.Close(HasFailure());
    }
    // The first key line of that word for the virtual key after `from`.
    bool Line(const char* word, uint8_t vk, size_t from, RecordLine& found) {
        // Each poll takes the target's lines again and scans from `from`, so lines of earlier keys
        // are never considered; if there are no newer lines yet, the loop body does not run. On a
        // timeout the result is false and `found` keeps its old content.
        return WaitFor([&] {
            const std::vector<RecordLine> lines = target.Lines();
            for (size_t i = from; i < lines.size(); ++i) {
                // Only the word and the virtual key decide the match. A wrong scan code or
                // extended bit is therefore found and reported with the recorded text, instead of
                // ending as a timeout.
                if (lines[i].word == word && lines[i].Number("vk", 16) == vk) {
                    found = lines[i];
                    return true;
                }
            }
            return false;
        });
    }

    // Shared by the first AddFunction and every later update, so that only the key changes from
    // row to row, not the kind or mode of the action.
    static constexpr int32_t kKeysPlain =
        static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_MODE(ORV_MODE_PLAIN));
    VJoyDriver driver;
    TargetSession target;
    std::unique_ptr<OrvaneHost> host;
    // The type is taken from the header's declaration, so a changed signature there stops the
    // calls below from compiling with the old arguments. It points into the host's DLL and may be
    // called only while the host is alive.
    decltype(&::API_UpdateFunction) updateFunction = nullptr;
};
}  // namespace

TEST_F(HostKeyTable, EveryKeyArrivesWithItsUsScanCodeAndExtendedBit) {
    const bool wine = UnderWine();
    int checked = 0;
    for (const Key& key : kKeys) {
        // The cast matters: a uint8_t would be streamed as a character, not as a hex number.
        SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << int(key.sent));
        // Skipped before anything is updated or pressed, so the controller stays at rest for the
        // next row.
        if (wine && key.wine == kNoScanCode) continue;
        // Every completed row ends with the button released and the release seen, so the key is
        // never swapped while the old one is held.
        ASSERT_TRUE(updateFunction(kProfile, kPage, static_cast<int32_t>(ORV_BUTTON(kButton)), 0, kKeysPlain, 0,
                                   static_cast<int32_t>(ORV_KEYS(key.sent, 0, 0, 0)), 0, 0, ORV_NO_POSITION, 0, 0));
        // Taken before the press, to limit the search to this row's lines. VK_SHIFT, VK_LSHIFT and
        // VK_RSHIFT all arrive as VK_SHIFT; searching from the start would hand the right Shift
        // row the first one's line, with 0x2A where 0x36 is expected.
        const size_t from = target.LineCount();
        ASSERT_TRUE(driver.SetButton(0, kButton, true));
        RecordLine down;
        if (key.pressSeen || wine) {
            // Arrival is a fatal check because `down` holds no record without it. The fields use
            // EXPECT, so a wrong scan code does not hide a wrong extended bit.
            ASSERT_TRUE(Line("keydown", key.received, from, down)) << "no press";
            EXPECT_EQ(down.Number("scan", 16), key.scan) << down.text;
            EXPECT_EQ(down.Number("ext"), key.extended ? 1 : 0) << down.text;
        }
        ASSERT_TRUE(driver.SetButton(0, kButton, false));
        RecordLine up;
        // The same `from` serves the release, since the search also goes by the word and cannot
        // take the press for it.
        ASSERT_TRUE(Line("keyup", key.received, from, up)) << "no release";
        EXPECT_EQ(up.Number("scan", 16), key.scan) << up.text;
        EXPECT_EQ(up.Number("ext"), key.extended ? 1 : 0) << up.text;
        // Counts the rows that were really typed, so the check after the loop fails if every row
        // was skipped.
        ++checked;
    }
    // Rows left out under Wine are the keys its layout has no scan code
    // for; everything else was typed.
    EXPECT_GT(checked, 0);
}
