#include "SoakConfig.h"

#include "SoakWords.h"

namespace {
constexpr const wchar_t* kProfileX = L"soak-x";   // added and removed again
constexpr const wchar_t* kPageSpare = L"spare";   // added and removed again
// Names no thread ever creates: calls with them must fail.
constexpr const wchar_t* kNoProfile = L"no such profile";
constexpr const wchar_t* kNoPage = L"no such page";
constexpr const wchar_t* kOtherProgram = L"C:\\soak\\elsewhere.exe";
constexpr int kPageCount = 2;
// The target window is built with the soak's own toolchain, so its image has
// the soak's bitness.
constexpr bool kTargetIsX64 = sizeof(void*) == 8;

// The 32-bit FNV-1 hash of the text's UTF-16LE bytes.
uint32_t Fnv1(const std::wstring& text) {
    uint32_t hash = 0x811C9DC5u;
    for (wchar_t c : text)
        for (uint32_t byte : {static_cast<uint32_t>(c) & 0xFFu, (static_cast<uint32_t>(c) >> 8) & 0xFFu})
            hash = (hash * 0x01000193u) ^ byte;
    return hash;
}

const wchar_t* Pick(Dice& d, const wchar_t* a, const wchar_t* b) { return d.Chance(50) ? a : b; }

void AddProfile(SoakState& s, CallSlot& slot, Dice& d, const wchar_t* name) {
    SoakExports& api = s.api;
    int32_t multiplier = d.Between(50, 150);
    Timed(s, slot, "API_AddProfile", [&] {
        return api.API_AddProfile(name, kPageMain, d.Between(0, 20), d.Between(0, 20), d.Between(0, 20),
                                  d.Between(80, 100), multiplier, d.Between(0, 50), d.Between(0, 200), L"", L"",
                                  L"", L"");
    });
}

void AddPage(SoakState& s, CallSlot& slot, Dice& d, const wchar_t* profile, const wchar_t* page) {
    RandomPage p = MakePage(d);
    Timed(s, slot, "API_AddPage", [&] {
        return s.api.API_AddPage(profile, page, p.pad, p.pair0, p.pair1, p.hat8, p.hold, p.threshold, p.timing);
    });
}

void AddFunction(SoakState& s, CallSlot& slot, Dice& d, const wchar_t* profile, const wchar_t* page,
                 int32_t code) {
    RandomFunction f = MakeFunction(d, kPageCount);
    Timed(s, slot, "API_AddFunction", [&] {
        return s.api.API_AddFunction(profile, page, code, f.action, f.links, f.p1, f.p2, f.p3, ORV_NO_POSITION, 0,
                                     d.Chance(10) ? d.Between(0, 300) : 0);
    });
}

// Every element kind on both pages; a page switch needs its element to have
// a function on the target page too, which this gives.
void FillPage(SoakState& s, CallSlot& slot, Dice& d, const wchar_t* profile, const wchar_t* page) {
    for (int b = 1; b <= 24; ++b) AddFunction(s, slot, d, profile, page, static_cast<int32_t>(ORV_BUTTON(b)));
    for (uint32_t sub = ORV_SUB_UP; sub <= ORV_SUB_UP_LEFT; sub += 2) {
        AddFunction(s, slot, d, profile, page, static_cast<int32_t>(ORV_TRIGGER(ORV_CLASS_PAIR0, sub)));
        AddFunction(s, slot, d, profile, page, static_cast<int32_t>(ORV_TRIGGER(ORV_CLASS_HAT0, sub)));
    }
    for (int i = 0; i < 8; ++i) AddFunction(s, slot, d, profile, page, RandomTrigger(d));
}

void BuildProfile(SoakState& s, CallSlot& slot, Dice& d, const wchar_t* profile) {
    AddProfile(s, slot, d, profile);
    for (const wchar_t* page : {kPageMain, kPageAlt}) {
        AddPage(s, slot, d, profile, page);
        FillPage(s, slot, d, profile, page);
    }
}

void Assign(SoakState& s, CallSlot& slot, Dice& d, int index, int joyId) {
    Timed(s, slot, "API_SetAssignJoyLimit", [&] {
        return s.api.API_SetAssignJoyLimit(index, joyId, d.Between(0, 10), d.Between(90, 100), d.Between(50, 150),
                                           d.Chance(20) ? d.Between(-90, 90) : 0, 0);
    });
}

// Calls that must fail whatever the other threads do: names nothing creates,
// null texts, indices out of range, refused paths and codes.
void InvalidCall(SoakState& s, CallSlot& slot, Dice& d, const wchar_t* profile) {
    SoakExports& api = s.api;
    auto expect = [&](const char* name, long failure, auto call) {
        long got = static_cast<long>(Timed(s, slot, name, call));
        if (got != failure) s.Wrong(name, got);
    };
    RandomPage p = MakePage(d);
    RandomFunction f = MakeFunction(d, kPageCount);
    int32_t code = RandomTrigger(d);
    ORV_BOOL attached = 7, xinput = 7;
    switch (d.Below(22)) {
    case 0: expect("API_AddPage", -1, [&] { return api.API_AddPage(kNoProfile, kPageMain, p.pad, p.pair0, p.pair1, p.hat8, p.hold, p.threshold, p.timing); }); break;
    case 1: expect("API_AddFunction", -1, [&] { return api.API_AddFunction(profile, kNoPage, code, f.action, f.links, f.p1, f.p2, f.p3, 0, 0, 0); }); break;
    case 2: expect("API_SetProfile", 0, [&] { return api.API_SetProfile(kNoProfile); }); break;
    case 3: expect("API_RemoveProfile", 0, [&] { return api.API_RemoveProfile(kNoProfile); }); break;
    case 4: expect("API_UpdateFunction", 0, [&] { return api.API_UpdateFunction(profile, kPageMain, code, -1 - d.Below(5), f.action, f.links, f.p1, f.p2, f.p3, 0, 0, 0); }); break;
    case 5:
        expect("API_GetJoystickInf", 0, [&] { return api.API_GetJoystickInf(d.Chance(50) ? -1 : 4 + d.Below(100), &attached, &xinput, nullptr, nullptr); });
        // Zeroed with the gate open; untouched with it closed.
        if (attached != xinput || (attached != 0 && attached != 7)) s.Wrong("API_GetJoystickInf flags", attached * 10 + xinput);
        break;
    case 6: expect("API_SetAssignJoyLimit", 0, [&] { return api.API_SetAssignJoyLimit(4 + d.Below(100), 0, 1, 99, 100, 0, 0); }); break;
    case 7: expect("API_UpdateAssignJoyFunc", 0, [&] { return api.API_UpdateAssignJoyFunc(d.Below(2), static_cast<int32_t>(ORV_TRIGGER(ORV_CLASS_PAIR0, ORV_SUB_UP)), static_cast<int32_t>(ORV_TRIGGER(ORV_CLASS_X, ORV_SUB_POSITIVE))); }); break;
    case 8: expect("API_UpdateAssignJoyPair", 0, [&] { return api.API_UpdateAssignJoyPair(d.Below(2), static_cast<int32_t>(ORV_CLASS_HAT0), static_cast<int32_t>(ORV_TRIGGER(ORV_CLASS_X, ORV_SUB_POSITIVE)), static_cast<int32_t>(ORV_TRIGGER(ORV_CLASS_Y, ORV_SUB_POSITIVE))); }); break;
    case 9: expect("API_AddProfile", -1, [&] { return api.API_AddProfile(nullptr, kPageMain, 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""); }); break;
    case 10: expect("API_SetProfile", 0, [&] { return api.API_SetProfile(nullptr); }); break;
    case 11: expect("API_InitialProfile", 0, [&] { return api.API_InitialProfile(nullptr); }); break;
    case 12: expect("API_GetLaunchCode", 0, [&] { return static_cast<long>(api.API_GetLaunchCode(nullptr)); }); break;
    case 13: expect("API_AddProcess", -1, [&] { return api.API_AddProcess(L"relative\\game.exe", L"relative", profile); }); break;
    case 14: expect("API_AddProcess", -1, [&] { return api.API_AddProcess(kOtherProgram, L"nobody's", kNoProfile); }); break;
    case 15: expect("API_RemovePage", 0, [&] { return api.API_RemovePage(profile, kNoPage); }); break;
    case 16: expect("API_UpdatePage", 0, [&] { return api.API_UpdatePage(profile, kNoPage, kNoPage, p.pad, p.pair0, p.pair1, p.hat8, p.hold, p.threshold, p.timing); }); break;
    case 17: expect("API_UpdateProfile", 0, [&] { return api.API_UpdateProfile(kNoProfile, kNoProfile, kPageMain, 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""); }); break;
    case 18: expect("API_ClearPage", 0, [&] { return api.API_ClearPage(kNoProfile); }); break;
    case 19: expect("API_ClearFunction", 0, [&] { return api.API_ClearFunction(profile, kNoPage); }); break;
    case 20: expect("API_RemoveFunction", 0, [&] { return api.API_RemoveFunction(profile, kPageMain, code, 100000); }); break;
    default: expect("API_JudgeX64Exe", 0, [&] { return api.API_JudgeX64Exe(nullptr, &attached); }); break;
    }
}

// One valid call: its result depends on what the other threads did just
// before, so it is counted, not judged.
void ValidCall(SoakState& s, CallSlot& slot, Dice& d, const wchar_t* profile, const std::wstring& target) {
    SoakExports& api = s.api;
    const wchar_t* page = Pick(d, kPageMain, kPageAlt);
    RandomPage p = MakePage(d);
    RandomFunction f = MakeFunction(d, kPageCount);
    int32_t code = RandomTrigger(d);
    switch (d.Below(24)) {
    case 0: case 1: case 2: AddFunction(s, slot, d, profile, page, code); break;
    case 3: case 4:
        Timed(s, slot, "API_UpdateFunction", [&] { return api.API_UpdateFunction(profile, page, code, d.Below(2), f.action, f.links, f.p1, f.p2, f.p3, 0, 0, 0); });
        break;
    case 5: Timed(s, slot, "API_RemoveFunction", [&] { return api.API_RemoveFunction(profile, page, code, 0); }); break;
    case 6:
        Timed(s, slot, "API_ClearFunction", [&] { return api.API_ClearFunction(profile, page); });
        FillPage(s, slot, d, profile, page);
        break;
    case 7: Timed(s, slot, "API_UpdatePage", [&] { return api.API_UpdatePage(profile, page, page, p.pad, p.pair0, p.pair1, p.hat8, p.hold, p.threshold, p.timing); }); break;
    case 8:
        AddPage(s, slot, d, profile, kPageSpare);
        AddFunction(s, slot, d, profile, kPageSpare, code);
        Timed(s, slot, "API_RemovePage", [&] { return api.API_RemovePage(profile, kPageSpare); });
        break;
    case 9:
        Timed(s, slot, "API_UpdateProfile", [&] {
            return api.API_UpdateProfile(profile, profile, kPageMain, d.Between(0, 20), d.Between(0, 20), d.Between(0, 20), d.Between(80, 100), d.Between(50, 150), d.Between(0, 50), d.Between(0, 200), L"", L"", L"", L"");
        });
        break;
    case 10: case 11: Timed(s, slot, "API_SetProfile", [&] { return api.API_SetProfile(Pick(d, kProfileA, kProfileB)); }); break;
    case 12:
        BuildProfile(s, slot, d, kProfileX);
        Timed(s, slot, "API_SetProfile", [&] { return api.API_SetProfile(kProfileX); });
        Timed(s, slot, "API_RemoveProfile", [&] { return api.API_RemoveProfile(kProfileX); });
        Timed(s, slot, "API_SetProfile", [&] { return api.API_SetProfile(profile); });
        break;
    case 13:
        Timed(s, slot, "API_AddProcess", [&] { return api.API_AddProcess(kOtherProgram, L"elsewhere", Pick(d, kProfileA, kProfileB)); });
        Timed(s, slot, "API_UpdateProcess", [&] { return api.API_UpdateProcess(kOtherProgram, L"elsewhere again", Pick(d, kProfileA, kProfileB)); });
        Timed(s, slot, "API_RemoveProcess", [&] { return api.API_RemoveProcess(kOtherProgram); });
        break;
    case 14: Timed(s, slot, "API_UpdateProcess", [&] { return api.API_UpdateProcess(target.c_str(), L"target window", kProfileA); }); break;
    case 15: Timed(s, slot, "API_InitialProfile", [&] { return api.API_InitialProfile(Pick(d, kProfileB, kProfileA)); }); break;
    case 16: Assign(s, slot, d, d.Below(2), d.Chance(80) ? d.Below(2) : -1); break;
    case 17: {
        static const uint32_t halves[] = {ORV_CLASS_X, ORV_CLASS_Y, ORV_CLASS_Z, ORV_CLASS_RX, ORV_CLASS_RY, ORV_CLASS_RZ};
        int index = d.Below(2);
        if (d.Chance(70)) {
            Timed(s, slot, "API_UpdateAssignJoyFunc", [&] {
                bool button = d.Chance(50);
                int32_t logical = static_cast<int32_t>(button ? ORV_REMAP_BUTTON(d.Between(1, 32)) : ORV_TRIGGER(halves[d.Below(6)], d.Between(1, 2)));
                int32_t source = static_cast<int32_t>(button ? ORV_REMAP_BUTTON(d.Between(1, 32)) : ORV_TRIGGER(halves[d.Below(6)], d.Between(1, 2)));
                return api.API_UpdateAssignJoyFunc(index, logical, source);
            });
        } else {
            Timed(s, slot, "API_ClearAssignJoyFunc", [&] { return api.API_ClearAssignJoyFunc(index); });
        }
        break;
    }
    case 18: {
        int index = d.Below(2);
        if (d.Chance(50)) {
            Timed(s, slot, "API_UpdateAssignJoyPair", [&] { return api.API_UpdateAssignJoyPair(index, static_cast<int32_t>(ORV_CLASS_PAIR0), static_cast<int32_t>(ORV_TRIGGER(ORV_CLASS_Z, ORV_SUB_POSITIVE)), static_cast<int32_t>(ORV_TRIGGER(ORV_CLASS_RZ, ORV_SUB_POSITIVE))); });
        } else {
            Timed(s, slot, "API_ClearAssignJoyPair", [&] { return api.API_ClearAssignJoyPair(index); });
            Timed(s, slot, "API_UpdateAssignJoyPair", [&] { return api.API_UpdateAssignJoyPair(index, static_cast<int32_t>(ORV_CLASS_PAIR1), static_cast<int32_t>(ORV_TRIGGER(ORV_CLASS_RX, ORV_SUB_POSITIVE)), static_cast<int32_t>(ORV_TRIGGER(ORV_CLASS_RY, ORV_SUB_POSITIVE))); });
        }
        break;
    }
    case 19: {
        wchar_t name[ORV_TEXT_BUFFER_CHARS] = {}, guid[ORV_TEXT_BUFFER_CHARS] = {};
        ORV_BOOL attached = 0, xinput = 0;
        Timed(s, slot, "API_GetJoystickCount", [&] { return api.API_GetJoystickCount(); });
        Timed(s, slot, "API_GetJoystickInf", [&] { return api.API_GetJoystickInf(d.Below(2), &attached, &xinput, name, guid); });
        break;
    }
    case 20: {
        wchar_t folder[ORV_TEXT_BUFFER_CHARS] = {};
        Timed(s, slot, "API_GetUserFolder", [&] { api.API_GetUserFolder(folder); return 0; });
        Timed(s, slot, "API_GetDataFolder", [&] { api.API_GetDataFolder(folder); return 0; });
        Timed(s, slot, "API_Log", [&] { api.API_Log(L"soak %ls %d", folder, d.Below(1000)); return 0; });
        break;
    }
    case 21: {
        uint32_t launch = Timed(s, slot, "API_GetLaunchCode", [&] { return api.API_GetLaunchCode(target.c_str()); });
        // 0 only while the engine is between an End and the next Begin.
        if (launch != 0 && launch != Fnv1(target)) s.Wrong("API_GetLaunchCode", static_cast<long>(launch));
        // Starts as the wrong answer, so one left unwritten shows.
        ORV_BOOL x64 = kTargetIsX64 ? 0 : 1;
        const ORV_BOOL judged =
            Timed(s, slot, "API_JudgeX64Exe", [&] { return api.API_JudgeX64Exe(target.c_str(), &x64); });
        if (!judged)
            s.Wrong("API_JudgeX64Exe of the target", judged);
        else if (x64 != (kTargetIsX64 ? 1 : 0))
            s.Wrong(kTargetIsX64 ? "API_JudgeX64Exe of the 64-bit target" : "API_JudgeX64Exe of the 32-bit target", x64);
        break;
    }
    case 22:
        // Rare: everything goes, then comes back.
        if (d.Chance(10)) {
            Timed(s, slot, "API_ClearAllData", [&] { return api.API_ClearAllData(); });
            BuildConfiguration(s, slot, d, target);
        }
        break;
    default:
        if (d.Chance(20)) {
            Timed(s, slot, "API_ClearProfile", [&] { return api.API_ClearProfile(); });
            Timed(s, slot, "API_ClearProcess", [&] { return api.API_ClearProcess(); });
            BuildConfiguration(s, slot, d, target);
        }
        break;
    }
}
}  // namespace

void BuildConfiguration(SoakState& s, CallSlot& slot, Dice& dice, const std::wstring& targetProgram) {
    SoakExports& api = s.api;
    BuildProfile(s, slot, dice, kProfileA);
    BuildProfile(s, slot, dice, kProfileB);
    Timed(s, slot, "API_AddProcess", [&] { return api.API_AddProcess(targetProgram.c_str(), L"target window", kProfileA); });
    Timed(s, slot, "API_InitialProfile", [&] { return api.API_InitialProfile(kProfileB); });
    Assign(s, slot, dice, 0, 0);
    Assign(s, slot, dice, 1, 1);
    Timed(s, slot, "API_SetProfile", [&] { return api.API_SetProfile(kProfileA); });
}

void RunConfigThread(SoakState& s, const std::wstring& targetProgram) {
    Dice dice(GetTickCount() ^ 0xC0F1u);
    CallSlot& slot = s.configSlot;
    bool idle = false;
    while (s.Going(idle)) {
        const wchar_t* profile = Pick(dice, kProfileA, kProfileB);
        if (dice.Chance(30)) InvalidCall(s, slot, dice, profile);
        else ValidCall(s, slot, dice, profile, targetProgram);
        Sleep(static_cast<DWORD>(dice.Below(15)));
    }
}
