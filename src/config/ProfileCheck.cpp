#include "config/ProfileCheck.h"

#include <algorithm>
#include <cstdarg>
#include <cwchar>

#include "config/TriggerReach.h"
#include "orvane/OrvaneRun.h"

namespace {

constexpr uint32_t kMaxButton = 24;

std::wstring Format(const wchar_t* format, ...) {
    wchar_t text[512];
    va_list args;
    va_start(args, format);
    const int n = vswprintf(text, sizeof text / sizeof text[0], format, args);
    va_end(args);
    return n < 0 ? std::wstring(format) : std::wstring(text, static_cast<size_t>(n));
}

// The steps a function can output, as the engine chooses them.
struct Steps {
    bool reachable[3];  // some condition or the cycle can choose the step
    bool selected[3];   // the host asked for the step: an empty one is a mistake
};

Steps StepsOf(const Function& f) {
    const ActionFields& a = f.fields;
    const bool c1 = a.cycleSelect & SelectFirst, c2 = a.cycleSelect & SelectSecond;
    const bool h1 = a.holdSelect & SelectFirst, h2 = a.holdSelect & SelectSecond;
    const bool t1 = a.thresholdSelect & SelectFirst, t2 = a.thresholdSelect & SelectSecond;
    const bool m1 = a.modifierSelect & SelectFirst, m2 = a.modifierSelect & SelectSecond;
    // The engine lets a second hold time count for condition 1 too.
    const bool sel1 = h1 || h2 || m1 || t1 || c1, sel2 = h2 || m2 || t2 || c2;
    const bool asked1 = h1 || m1 || t1 || c1;
    Steps s{{true, sel1, sel2}, {a.cycleSelect != 0 || (!sel1 && !sel2), asked1, sel2}};
    return s;
}

bool SpecialOn(const Function& f, int k) { return f.fields.special != SpecialNone && f.fields.specialStep == static_cast<uint32_t>(k + 1); }

bool StepEmpty(const Function& f, int k) {
    if (f.fields.kind == KindKeys) return f.params[k] == 0;
    const MouseBlock& m = f.mouseBlocks[k];
    return m.moveX == 0 && m.moveY == 0 && m.wheelH == 0 && m.wheelV == 0 && m.mouseButtons == 0 &&
           !f.fields.usePosition;
}

// Whether f binds on its element: the engine refuses a modifier bit
// without its button.
bool Binds(const Function& f) {
    if (!reach::InTable(f.trigger)) return false;
    if ((f.fields.modifierSelect & SelectFirst) && f.link.modifier1Code == 0) return false;
    if ((f.fields.modifierSelect & SelectSecond) && f.link.modifier2Code == 0) return false;
    return true;
}

// The number of page entries the engine gives the element of `code`: one
// more than the highest page with a function bound on it or with a bound
// function that uses it as a modifier button.
int32_t PageEntries(const Profile& profile, uint32_t code) {
    int32_t entries = 0;
    for (size_t i = 0; i < profile.pages.size(); ++i) {
        for (const auto& fp : profile.pages[i]->functions) {
            const Function& f = *fp;
            if (!Binds(f)) continue;
            bool uses = f.trigger == code;
            const uint32_t mods[2] = {f.link.modifier1Code, f.link.modifier2Code};
            for (int k = 0; k < 2; ++k)
                if ((f.fields.modifierSelect & (1u << k)) && mods[k] == code && code != TriggerButtonField(f.trigger))
                    uses = true;
            if (uses) entries = std::max(entries, static_cast<int32_t>(i) + 1);
        }
    }
    return entries;
}

class Checker {
public:
    Checker(const Profile& p, const CheckContext& c) : profile(p), context(c) {}

    std::vector<CheckFinding> Run() {
        if (profile.pages.empty()) {
            Add(ORV_CHECK_NO_PAGES, nullptr, -1, L"the profile has no page: it cannot be armed");
            return std::move(findings);
        }
        CheckProfileLevel();
        for (size_t i = 0; i < profile.pages.size(); ++i) {
            const Page& page = *profile.pages[i];
            CheckPadIndex(i);
            for (size_t j = 0; j < page.functions.size(); ++j)
                CheckFunction(static_cast<int32_t>(i), page, static_cast<int32_t>(j), *page.functions[j]);
        }
        return std::move(findings);
    }

private:
    void Add(int32_t code, const Page* page, int32_t function, std::wstring text) {
        findings.push_back({code, page ? page->name : std::wstring(), function, std::move(text)});
    }

    void CheckProfileLevel() {
        for (const auto& p : profile.pages)
            if (p->name == profile.startPage) return;
        Add(ORV_CHECK_START_PAGE, nullptr, -1,
            Format(L"the start page \"%ls\" names no page: joysticks start on page 0 \"%ls\"",
                   profile.startPage.c_str(), profile.pages[0]->name.c_str()));
    }

    void CheckPadIndex(size_t i) {
        const Page& page = *profile.pages[i];
        if (page.padIndex < 0 || page.padIndex > 3) return;
        for (size_t k = i + 1; k < profile.pages.size(); ++k)
            if (profile.pages[k]->padIndex == page.padIndex) {
                Add(ORV_CHECK_PAD_INDEX_TWICE, &page, -1,
                    Format(L"page %u \"%ls\" has pad index %d too and wins: joysticks with ID %d never start here",
                           static_cast<unsigned>(k), profile.pages[k]->name.c_str(), page.padIndex, page.padIndex));
                return;
            }
    }

    void CheckFunction(int32_t pageIndex, const Page& page, int32_t index, const Function& f) {
        if (const wchar_t* why = reach::NoElementReason(f.trigger)) {
            Add(ORV_CHECK_TRIGGER_NO_ELEMENT, &page, index, Format(L"trigger 0x%08X never fires: %ls", f.trigger, why));
            return;
        }
        if (const wchar_t* why = reach::NotReadReason(page, f.trigger)) {
            Add(ORV_CHECK_TRIGGER_NOT_READ, &page, index, Format(L"trigger 0x%08X never fires: %ls", f.trigger, why));
            return;
        }
        if (!CheckModifiers(page, index, f)) return;
        const uint32_t kind = f.fields.kind;
        if (kind == 0) return;  // inert by design
        if (reach::IsAxisHalf(f.trigger) && (!context.controllerScaled || profile.multiplier == 0))
            Add(ORV_CHECK_AXES_AT_ZERO, &page, index,
                Format(L"axis trigger 0x%08X never fires: %ls", f.trigger,
                       profile.multiplier == 0 ? L"the profile's multiplier is 0"
                                               : L"no controller has a scale (API_SetAssignJoyLimit)"));
        const Steps steps = StepsOf(f);
        if (kind != KindKeys && kind != KindMouse) {
            Add(ORV_CHECK_KIND_NO_OUTPUT, &page, index,
                Format(L"kind %u produces no output (1 keys, 8 mouse, 0 inert)", kind));
        } else {
            CheckSteps(page, index, f, steps);
        }
        CheckSpecial(pageIndex, page, index, f, steps);
    }

    // False when the function binds nothing, which is then its only finding.
    bool CheckModifiers(const Page& page, int32_t index, const Function& f) {
        const uint32_t codes[2] = {f.link.modifier1Code, f.link.modifier2Code};
        bool binds = true;
        for (int k = 0; k < 2; ++k) {
            if (!(f.fields.modifierSelect & (1u << k))) continue;
            const uint32_t n = codes[k] >> trigger::kButtonShift;
            if (codes[k] == 0) {
                Add(ORV_CHECK_MODIFIER, &page, index,
                    Format(L"modifier %d is selected but its button is unset: the function binds nothing", k + 1));
                binds = false;
            } else if (codes[k] == TriggerButtonField(f.trigger)) {
                Add(ORV_CHECK_MODIFIER, &page, index,
                    Format(L"modifier %d is button %u, the trigger itself: condition %d never holds", k + 1, n, k + 1));
            } else if (n > kMaxButton) {
                Add(ORV_CHECK_MODIFIER, &page, index,
                    Format(L"modifier %d is button %u: only buttons 1 to 24 can be held as modifiers", k + 1, n));
            }
        }
        return binds;
    }

    void CheckSteps(const Page& page, int32_t index, const Function& f, const Steps& steps) {
        for (int k = 0; k < 3; ++k) {
            if (steps.selected[k] && StepEmpty(f, k) && !SpecialOn(f, k))
                Add(ORV_CHECK_EMPTY_STEP, &page, index,
                    Format(L"step %d is selected but parameter %d is empty", k, k + 1));
        }
        for (int k = 1; k < 3; ++k) {
            if (!steps.reachable[k] && !StepEmpty(f, k))
                Add(ORV_CHECK_WRONG_PARAMETER, &page, index,
                    Format(L"parameter %d holds output but no condition %d or cycle bit selects it: it is never "
                           L"used (condition 1 outputs parameter 2, condition 2 parameter 3)",
                           k + 1, k));
        }
    }

    void CheckSpecial(int32_t pageIndex, const Page& page, int32_t index, const Function& f, const Steps& steps) {
        const uint32_t special = f.fields.special, step = f.fields.specialStep;
        if (special == SpecialNone) return;
        auto never = [&](const std::wstring& why) {
            Add(ORV_CHECK_SPECIAL_NEVER, &page, index, L"the special action never fires: " + why);
        };
        if (step == 0) return never(L"its special step is 0");
        if (f.fields.kind != KindKeys) return never(L"only functions of the key kind run special actions");
        if (!steps.reachable[step - 1])
            return never(Format(L"it belongs to step %u, which nothing selects", step - 1));
        if (special == SpecialPress) {
            const uint32_t target = f.link.targetCode, n = target >> trigger::kButtonShift;
            if (target == 0) return never(L"it presses button 0");
            if (n > kMaxButton) return never(Format(L"it presses button %u; buttons above 24 have no element", n));
            if (target == TriggerButtonField(f.trigger)) return never(L"it presses the trigger's own button");
        } else if (special == SpecialLaunch) {
            if (f.launchCode == 0) return never(L"its launch code is 0");
            const auto& codes = context.launchCodes;
            if (std::find(codes.begin(), codes.end(), f.launchCode) == codes.end())
                return never(Format(L"launch code 0x%08X is no process binding's", f.launchCode));
        } else if (special == SpecialPage) {
            CheckPageSwitch(pageIndex, page, index, f);
        }
    }

    void CheckPageSwitch(int32_t pageIndex, const Page& page, int32_t index, const Function& f) {
        const int32_t target = f.link.targetPage;
        const int32_t pages = static_cast<int32_t>(profile.pages.size());
        if (target >= pages) {
            Add(ORV_CHECK_PAGE_SWITCH, &page, index,
                Format(L"the page switch never happens: target page %d names no page (the profile has %d)", target,
                       pages));
        } else if (target == pageIndex) {
            Add(ORV_CHECK_PAGE_SWITCH, &page, index,
                Format(L"the page switch never happens: target page %d is the function's own page", target));
        } else if (target >= PageEntries(profile, f.trigger)) {
            Add(ORV_CHECK_PAGE_SWITCH, &page, index,
                Format(L"the page switch never happens: trigger 0x%08X has no function on target page %d \"%ls\" "
                       L"or a later page (an inert one, kind 0, will do)",
                       f.trigger, target, profile.pages[static_cast<size_t>(target)]->name.c_str()));
        }
    }

    const Profile& profile;
    const CheckContext& context;
    std::vector<CheckFinding> findings;
};

}  // namespace

std::vector<CheckFinding> CheckProfile(const Profile& profile, const CheckContext& context) {
    return Checker(profile, context).Run();
}
