// Keyboard events of the output: chords pressed in slot order, released in
// reverse, counted per virtual key across all actions.
#include <cstring>

#include "output/OrvKeyMse.h"

namespace {
// Keys whose scan code needs the extended prefix to mean the dedicated key
// rather than its twin (the keypad's, or the left modifier's), and the media
// keys, which only exist so. With a scan code the scan code names the key:
// without the flag right Ctrl, right Alt, keypad Divide and Num Lock arrive
// as left Ctrl, left Alt, the main-row slash and Pause. Used where the
// layout's extended scan code does not say (Wine's reports the prefix only
// for right Ctrl and right Alt).
bool IsExtendedKey(uint8_t vk) {
    return (vk >= 0x21 && vk <= 0x2F) || (vk >= 0x5B && vk <= 0x5F) || (vk >= 0xA6 && vk <= 0xB7) ||
           vk == VK_RCONTROL || vk == VK_RMENU || vk == VK_DIVIDE || vk == VK_NUMLOCK;
}
constexpr UINT kExtendedPrefix = 0xE0;
}  // namespace

void OrvKeyMse::FillScanCodes() {
    for (UINT vk = 0; vk < 256; ++vk) {
        // The layout's own answer first: an E0 prefix marks the extended key
        // and comes with its real scan code (Print Screen is E0 37, where the
        // plain mapping gives Alt+SysRq's 54). Pause answers with an E1
        // sequence that no single event can carry: it keeps its plain 45.
        const UINT ex = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC_EX);
        if ((ex >> 8) == kExtendedPrefix) {
            scanCodes[vk] = ex & 0xFF;
            extendedKeys[vk] = true;
        } else {
            scanCodes[vk] = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
            extendedKeys[vk] = IsExtendedKey(static_cast<uint8_t>(vk));
        }
    }
}

void OrvKeyMse::SendKey(uint8_t vk, bool up, LPARAM extraInfo) {
    if (preview) return;
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(scanCodes[vk] & 0xFFFF);
    DWORD flags = 0;
    if (input.ki.wScan != 0) flags |= KEYEVENTF_SCANCODE;
    if (extendedKeys[vk]) flags |= KEYEVENTF_EXTENDEDKEY;
    if (up) flags |= KEYEVENTF_KEYUP;
    input.ki.dwFlags = flags;
    input.ki.time = 0;
    input.ki.dwExtraInfo = static_cast<ULONG_PTR>(extraInfo);
    system.Send(1, &input, sizeof(INPUT));
}

void OrvKeyMse::PressKeys(const uint8_t keys[4]) {
    LPARAM extraInfo = system.ExtraInfo();
    for (int slot = 0; slot < kChordSlots; ++slot) {
        uint8_t vk = keys[slot];
        if (vk == 0) continue;
        if (++keyHolds[vk] == 1) SendKey(vk, false, extraInfo);
    }
}

void OrvKeyMse::ReleaseKeys(const uint8_t keys[4]) {
    LPARAM extraInfo = system.ExtraInfo();
    // Reverse order: a modifier in an earlier slot goes up last.
    for (int slot = kChordSlots - 1; slot >= 0; --slot) {
        uint8_t vk = keys[slot];
        if (vk == 0) continue;
        if (--keyHolds[vk] == 0) SendKey(vk, true, extraInfo);
    }
}

void OrvKeyMse::ChangeChord(const uint8_t from[4], const uint8_t to[4]) {
    uint8_t gone[kChordSlots];
    uint8_t joined[kChordSlots];
    std::memcpy(gone, from, sizeof gone);
    std::memcpy(joined, to, sizeof joined);
    for (int i = 0; i < kChordSlots; ++i) {
        if (joined[i] == 0) continue;
        for (int j = 0; j < kChordSlots; ++j) {
            if (gone[j] == joined[i]) {
                joined[i] = 0;
                gone[j] = 0;
                break;
            }
        }
    }
    ReleaseKeys(gone);
    PressKeys(joined);
}

void OrvKeyMse::RefreshKeys(OutputAction& action) {
    // The engine refreshes with every new input value, so a refresh keeps
    // the running phase: keys that are down are handed over by difference,
    // and an action in an up phase (an ended tap, a repeat, toggle or duty
    // between presses) takes the new chord without a key event; its next
    // phase presses it.
    if (action.nextDuty != -1) action.duty = action.nextDuty;
    if (action.down) ChangeChord(action.keys, action.nextKeys);
    std::memcpy(action.keys, action.nextKeys, sizeof action.keys);
    if (action.nextTap && !action.tap) {
        // Only a tap that was not one is timed from here; a running one
        // keeps its time.
        action.tap = true;
        action.tapMoveDone = false;
        action.elapsedMs = 0;
    }
}
