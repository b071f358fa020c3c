#include "SoakCallbacks.h"

#include <cwchar>

namespace {
SoakState* state = nullptr;

void Event() {
    ++state->events;
    state->lastEvent.store(GetTickCount());
}

int32_t __stdcall OnReportCb(int32_t value) { return value ^ 0x5A5A; }

int32_t __stdcall OnStatusCb(const wchar_t* text) {
    ++state->notices;
    if (std::wcscmp(text, kTrampolineText) == 0) return 1;
    // The second Begin's refusal is expected; any other start failure is not.
    if (std::wcscmp(text, L"cannot start report thread.") != 0) {
        printf("soak: status \"%ls\"\n", text);
        fflush(stdout);
    }
    return 0;
}

int32_t __stdcall OnDeviceChangeCb() {
    // Answered by the thread that started the engine, from its message loop.
    PostThreadMessageW(state->lifeThreadId, kDeviceChangeMessage, 0, 0);
    return 1;
}

int32_t __stdcall OnProfilePageCb(const wchar_t*, const wchar_t*, const wchar_t* third) {
    if (std::wcscmp(third, kTrampolineText) == 0) return 2;
    ++state->notices;
    return 0;
}

int32_t __stdcall OnXYZRotCb(int32_t joyId, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                             int32_t, int32_t, int32_t, int32_t avgRz) {
    if (joyId == kTrampolineJoy) return avgRz;
    Event();
    return 0;
}

int32_t __stdcall OnPairCb(int32_t joyId, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                           int32_t, int32_t length1) {
    if (joyId == kTrampolineJoy) return length1;
    Event();
    return 0;
}

int32_t __stdcall OnSliderCb(int32_t joyId, int32_t, int32_t, int32_t, int32_t average1) {
    if (joyId == kTrampolineJoy) return average1;
    Event();
    return 0;
}

int32_t __stdcall OnPovCb(int32_t joyId, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                          int32_t press3) {
    if (joyId == kTrampolineJoy) return press3;
    Event();
    return 0;
}

int32_t __stdcall OnButtonCb(int32_t joyId, uint32_t heldMask, const uint8_t* states, const int32_t* presses) {
    if (joyId == kTrampolineJoy) return static_cast<int32_t>(heldMask) + states[31] + presses[31];
    Event();
    return 0;
}

int32_t __stdcall OnActionCb(const wchar_t*, const wchar_t* page, const uint8_t* keys, int32_t keyCount, int32_t,
                             int32_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*, int32_t buttonCount) {
    if (std::wcscmp(page, kTrampolineText) == 0) return keyCount * 100 + keys[0] + buttonCount;
    Event();
    return 0;
}

int32_t __stdcall OnLaunchCb(const wchar_t*, const wchar_t*, const wchar_t* program) {
    if (std::wcscmp(program, kTrampolineText) == 0) return 3;
    ++state->notices;
    return 0;
}
}  // namespace

void RegisterCallbacks(SoakState& s) {
    state = &s;
    SoakExports& api = s.api;
    api.SetCBOnReport(OnReportCb);
    api.SetCBOnStatus(OnStatusCb);
    api.SetCBOnDeviceChange(OnDeviceChangeCb);
    api.SetCBOnProfilePage(OnProfilePageCb);
    api.SetCBOnXYZRot(OnXYZRotCb);
    api.SetCBOnPair(OnPairCb);
    api.SetCBOnSliderTrigger(OnSliderCb);
    api.SetCBOnPov(OnPovCb);
    api.SetCBOnButton(OnButtonCb);
    api.SetCBOnAction(OnActionCb);
    api.SetCBOnLaunch(OnLaunchCb);
    s.calls += 11;
}

void CallTrampolines(SoakState& s, CallSlot& slot, Dice& d) {
    SoakExports& api = s.api;
    auto expect = [&](const char* name, long wanted, auto call) {
        long got = static_cast<long>(Timed(s, slot, name, call));
        if (got != wanted) s.Wrong(name, got);
    };
    int32_t v = d.Between(0, 1000);
    uint8_t states[32] = {};
    int32_t presses[32] = {};
    states[31] = 3;
    presses[31] = v;
    const uint8_t keys[2] = {'K', VK_SHIFT};
    const uint8_t buttons[1] = {0};
    switch (d.Below(9)) {
    case 0: expect("OnReport", v ^ 0x5A5A, [&] { return api.OnReport(v); }); break;
    case 1: expect("OnStatus", 1, [&] { return api.OnStatus(kTrampolineText); }); break;
    case 2: expect("OnProfilePage", 2, [&] { return api.OnProfilePage(L"p", L"q", kTrampolineText); }); break;
    case 3: expect("OnXYZRot", v, [&] { return api.OnXYZRot(kTrampolineJoy, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, v); }); break;
    case 4: expect("OnPair", v, [&] { return api.OnPair(kTrampolineJoy, 1, 2, 3, 4, 5, 6, 7, 8, 9, v); }); break;
    case 5: expect("OnSliderTrigger", v, [&] { return api.OnSliderTrigger(kTrampolineJoy, 1, 2, 3, v); }); break;
    case 6: expect("OnPov", v, [&] { return api.OnPov(kTrampolineJoy, 1, 2, 4, 8, 0, 0, 0, v); }); break;
    case 7: expect("OnButton", 0x10 + 3 + v, [&] { return api.OnButton(kTrampolineJoy, 0x10, states, presses); }); break;
    default:
        if (d.Chance(50))
            expect("OnAction", 200 + 'K' + 1, [&] { return api.OnAction(L"p", kTrampolineText, keys, 2, 0, 0, 0, 0, -1, -1, buttons, 1); });
        else
            expect("OnLaunch", 3, [&] { return api.OnLaunch(L"p", L"q", kTrampolineText); });
        break;
    }
}
