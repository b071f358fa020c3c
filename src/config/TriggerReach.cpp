#include "config/TriggerReach.h"

#include "config/HostWords.h"

using namespace trigger;

namespace reach {
namespace {
constexpr uint32_t kFieldBits = kSubIndexMask | kClassMask | kButtonMask | kSecondButtonMask;
constexpr uint32_t kMaxButton = 24;

bool Diagonal(uint32_t sub) { return sub == kUpRight || sub == kDownRight || sub == kDownLeft || sub == kUpLeft; }
bool IsSliderClass(uint32_t c) { return c == kSlider0 || c == kSlider1; }
}  // namespace

const wchar_t* NoElementReason(TriggerCode code) {
    if (code == 0) return L"code 0 names no element";
    if (code & ~kFieldBits) return L"bits outside the code's fields are set";
    const uint32_t button = TriggerButtonNumber(code), second = TriggerSecondButtonNumber(code);
    const uint32_t rest = code & (kSubIndexMask | kClassMask);
    if (button || second) {
        if (rest || (button && second)) return L"a button number together with other fields names no element";
        if (second) return L"the second button family: no controller input drives it";
        if (button > kMaxButton) return L"functions can be bound to buttons 1 to 24 only";
        return nullptr;
    }
    const uint32_t c = TriggerClass(code), sub = TriggerSubIndex(code);
    if (!IsKnownClass(c)) return L"no element has this class";
    if (IsAxisClass(c)) {
        if (sub != kPositive && sub != kNegative) return L"an axis or slider takes only sub-index 1 or 2";
        return nullptr;
    }
    if (sub < kUp || sub > kUpLeft) return L"a pair or hat direction takes only sub-index 3 to 10";
    return nullptr;
}

bool InTable(TriggerCode code) {
    const uint32_t second = TriggerSecondButtonNumber(code);
    if (second >= 1 && second <= kMaxButton && code == second * 0x1000000u) return true;
    return NoElementReason(code) == nullptr;
}

const wchar_t* NotReadReason(const Page& page, TriggerCode code) {
    const uint32_t c = TriggerClass(code), sub = TriggerSubIndex(code);
    if (TriggerButtonField(code)) return nullptr;
    switch (c) {
    case kAxisX:
    case kAxisY:
        return page.pairMode[0] != PairOff ? L"stick pair 0 is a direction pair on this page: X and Y are not read as axes"
                                           : nullptr;
    case kAxisRx:
    case kAxisRy:
        return page.pairMode[1] != PairOff
                   ? L"stick pair 1 is a direction pair on this page: Rx and Ry are not read as axes"
                   : nullptr;
    case kPair0:
    case kPair1: {
        const int p = c == kPair0 ? 0 : 1;
        if (page.pairMode[p] == PairOff) return L"this page's pair word leaves the stick pair off: its directions never fire";
        if (page.pairMode[p] == PairDiagonal && !Diagonal(sub))
            return L"the diagonal pair layout knows only the four diagonals";
        if (page.pairMode[p] != PairDiagonal && Diagonal(sub) && page.pairDiagonal[p] <= 0)
            return L"the sector pair layout has diagonals only with a diagonal width above 0";
        return nullptr;
    }
    default:
        if (IsHatClass(c) && Diagonal(sub) && !page.hat8Way)
            return L"hat diagonals fire only on a page with the hat8Way word";
        return nullptr;
    }
}

bool IsAxisHalf(TriggerCode code) {
    const uint32_t c = TriggerClass(code);
    return !TriggerButtonField(code) && IsAxisClass(c) && !IsSliderClass(c) && NoElementReason(code) == nullptr;
}

}  // namespace reach
