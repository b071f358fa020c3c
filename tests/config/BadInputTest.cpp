// Bad arguments to every export of OrvaneRun, called in this process the way
// the DLL's entry points run (the export sources are linked in, the engine
// object is the library's own), so the test can compare a dump of the whole
// configuration before and after each call: a refused call gives its
// documented failure value and changes nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ConfigDump.h"
#include "FakeInput.h"
#include "config/LaunchCode.h"
#include "dll/Library.h"
#include "main/OrvMain.h"
#include "orvane/OrvaneRun.h"
#include "watch/ProcessPath.h"

namespace {
using I = int32_t;

const I kButton3 = static_cast<I>(ORV_BUTTON(3));
const I kXPlus = static_cast<I>(ORV_TRIGGER(ORV_CLASS_X, ORV_SUB_POSITIVE));
const I kYPlus = static_cast<I>(ORV_TRIGGER(ORV_CLASS_Y, ORV_SUB_POSITIVE));
const I kRxPlus = static_cast<I>(ORV_TRIGGER(ORV_CLASS_RX, ORV_SUB_POSITIVE));
const I kPair0 = static_cast<I>(ORV_CLASS_PAIR0);
const I kPair1 = static_cast<I>(ORV_CLASS_PAIR1);
const I kKeys = static_cast<I>(ORV_ACTION_KIND(ORV_KIND_KEYS));
const wchar_t kGameA[] = L"C:\\games\\a.exe";  // bound to Q
const wchar_t kGameB[] = L"C:\\games\\b.exe";  // bound to P
const wchar_t kNewGame[] = L"C:\\games\\new.exe";

// The library's one engine, attached once as the DLL's entry point does, on
// two scripted controllers: the first opens, the second is listed but does
// not open.
FakeWorld& World() {
    static FakeWorld world;
    return world;
}

class LibraryEnvironment : public testing::Environment {
    void SetUp() override {
        World().AddController(L"Pad", 0x028E045E);
        World().AddController(L"Broken", 0x00110022).script.setDataFormat = DIERR_GENERIC;
        ASSERT_TRUE(LibraryAttach(World().System()));
        ASSERT_NE(LibraryEngine(), nullptr);
    }
    void TearDown() override {
        LibraryEngine()->End();
        // The process ends next: nothing is torn down behind the scripted world.
        LibraryDetach(true);
    }
};
testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new LibraryEnvironment);

OrvMain& Engine() { return *LibraryEngine(); }

// A text argument: a label for the trace and the text, or null.
struct Text {
    std::string label;
    std::optional<std::wstring> text;
    const wchar_t* c() const { return text ? text->c_str() : nullptr; }
};

std::vector<Text> UnknownNames() {
    return {{"empty", L""},       {"10000 chars", std::wstring(10000, L'P')},
            {"nobody", L"nobody"}, {"other case", L"p"},
            {"trailing space", L"P "}, {"leading space", L" P"},
            {"null", std::nullopt}};
}

// Paths without a drive device, which the process exports refuse.
std::vector<Text> DevicelessPaths() {
    return {{"empty", L""},
            {"file name", L"a.exe"},
            {"relative", L"games\\a.exe"},
            {"rooted without drive", L"\\games\\a.exe"},
            {"network", L"\\\\server\\share\\a.exe"},
            {"drive only", L"C:"},
            {"drive-relative", L"C:games\\a.exe"},
            {"no such drive letter", L"1:\\a.exe"},
            {"10000 chars", std::wstring(10000, L'x')},
            {"null", std::nullopt}};
}

const I kBadIndices[] = {-1, -2, INT_MIN, 2, 3, 1000, INT_MAX};

int32_t ORV_CALLBACK NeverCalled(int32_t, const wchar_t*, int32_t, const wchar_t*) {
    ADD_FAILURE() << "a refused check called back";
    return 0;
}

struct Row {
    std::string what;
    int64_t refused;  // the documented failure value
    int32_t reason;   // API_GetLastReason afterwards, with the engine started
    bool gated;       // a closed gate gives ORV_REASON_NOT_STARTED instead
    std::function<int64_t(bool started)> call;
};

class Rows {
public:
    template <class F>
    void Add(std::string what, int64_t refused, int32_t reason, F f) {
        Push(std::move(what), refused, reason, true, f);
    }
    // Exports that work whether or not the engine is started.
    template <class F>
    void Ungated(std::string what, int64_t refused, int32_t reason, F f) {
        Push(std::move(what), refused, reason, false, f);
    }
    std::vector<Row> rows;

private:
    template <class F>
    void Push(std::string what, int64_t refused, int32_t reason, bool gated, F f) {
        rows.push_back({std::move(what), refused, reason, gated,
                        [f](bool started) { return static_cast<int64_t>(f(started)); }});
    }
};

// A null text is refused as such, whatever the position.
int32_t Named(const Text& t, int32_t reason) { return t.text ? reason : ORV_REASON_NULL_ARGUMENT; }

// The reason the row's call left, and its text through the export.
void ExpectReason(int32_t expected) {
    wchar_t text[ORV_TEXT_BUFFER_CHARS] = L"untouched";
    EXPECT_EQ(API_GetLastReason(text, ORV_TEXT_BUFFER_CHARS), expected);
    EXPECT_STRNE(text, L"untouched");
    EXPECT_EQ(API_GetLastReason(nullptr, 0), expected) << "reading the reason changed it";
}

// Calls refused whether or not the engine is started; they address the
// configuration both fixtures build (profiles P and Q, pages "main" and
// "second" of P, two button-3 functions and an X function on P/main,
// bindings of games a and b, controllers 0 and 1).
std::vector<Row> RefusedCalls() {
    Rows r;
    for (const Text& n : UnknownNames()) {
        const std::string l = " name " + n.label;
        r.Add("SetProfile" + l, 0, Named(n, ORV_REASON_UNKNOWN_PROFILE), [n](bool) { return API_SetProfile(n.c()); });
        r.Add("RemoveProfile" + l, 0, Named(n, ORV_REASON_UNKNOWN_PROFILE), [n](bool) { return API_RemoveProfile(n.c()); });
        r.Add("UpdateProfile" + l, 0, Named(n, ORV_REASON_UNKNOWN_PROFILE), [n](bool) {
            return API_UpdateProfile(n.c(), L"X", L"main", 1, 2, 3, 4, 5, 6, 7, L"", L"", L"", L"");
        });
        r.Add("ClearPage" + l, 0, Named(n, ORV_REASON_UNKNOWN_PROFILE), [n](bool) { return API_ClearPage(n.c()); });
        r.Add("RemovePage profile" + l, 0, Named(n, ORV_REASON_UNKNOWN_PROFILE), [n](bool) { return API_RemovePage(n.c(), L"main"); });
        r.Add("RemovePage page" + l, 0, Named(n, ORV_REASON_UNKNOWN_PAGE), [n](bool) { return API_RemovePage(L"P", n.c()); });
        r.Add("AddPage profile" + l, -1, Named(n, ORV_REASON_UNKNOWN_PROFILE), [n](bool) { return API_AddPage(n.c(), L"x", 0, 0, 0, 0, 0, 0, 0); });
        r.Add("UpdatePage profile" + l, 0, Named(n, ORV_REASON_UNKNOWN_PROFILE),
              [n](bool) { return API_UpdatePage(n.c(), L"main", L"x", 0, 0, 0, 0, 0, 0, 0); });
        r.Add("UpdatePage page" + l, 0, Named(n, ORV_REASON_UNKNOWN_PAGE), [n](bool) { return API_UpdatePage(L"P", n.c(), L"x", 0, 0, 0, 0, 0, 0, 0); });
        r.Add("ClearFunction profile" + l, 0, Named(n, ORV_REASON_UNKNOWN_PROFILE), [n](bool) { return API_ClearFunction(n.c(), L"main"); });
        r.Add("ClearFunction page" + l, 0, Named(n, ORV_REASON_UNKNOWN_PAGE), [n](bool) { return API_ClearFunction(L"P", n.c()); });
        r.Add("RemoveFunction profile" + l, 0, Named(n, ORV_REASON_UNKNOWN_PROFILE), [n](bool) { return API_RemoveFunction(n.c(), L"main", kButton3, 0); });
        r.Add("RemoveFunction page" + l, 0, Named(n, ORV_REASON_UNKNOWN_PAGE), [n](bool) { return API_RemoveFunction(L"P", n.c(), kButton3, 0); });
        r.Add("AddFunction profile" + l, -1, Named(n, ORV_REASON_UNKNOWN_PROFILE),
              [n](bool) { return API_AddFunction(n.c(), L"main", kButton3, kKeys, 0, 0x41, 0, 0, 0, 0, 0); });
        r.Add("AddFunction page" + l, -1, Named(n, ORV_REASON_UNKNOWN_PAGE),
              [n](bool) { return API_AddFunction(L"P", n.c(), kButton3, kKeys, 0, 0x41, 0, 0, 0, 0, 0); });
        r.Add("UpdateFunction profile" + l, 0, Named(n, ORV_REASON_UNKNOWN_PROFILE),
              [n](bool) { return API_UpdateFunction(n.c(), L"main", kButton3, 0, kKeys, 0, 0x42, 0, 0, 0, 0, 0); });
        r.Add("UpdateFunction page" + l, 0, Named(n, ORV_REASON_UNKNOWN_PAGE),
              [n](bool) { return API_UpdateFunction(L"P", n.c(), kButton3, 0, kKeys, 0, 0x42, 0, 0, 0, 0, 0); });
        r.Add("AddProcess profile" + l, -1, Named(n, ORV_REASON_UNKNOWN_PROFILE), [n](bool) { return API_AddProcess(kNewGame, L"New", n.c()); });
        r.Add("CheckProfile" + l, -1, Named(n, ORV_REASON_UNKNOWN_PROFILE), [n](bool) { return API_CheckProfile(n.c(), &NeverCalled); });
        // An existing binding keeps its profile and name.
        r.Add("UpdateProcess bound path, profile" + l, 0, Named(n, ORV_REASON_UNKNOWN_PROFILE),
              [n](bool) { return API_UpdateProcess(kGameA, L"Renamed", n.c()); });
        r.Add("UpdateProcess new path, profile" + l, 0, Named(n, ORV_REASON_UNKNOWN_PROFILE), [n](bool) { return API_UpdateProcess(kNewGame, L"New", n.c()); });
    }
    // Null texts in the other positions.
    r.Add("InitialProfile null", 0, ORV_REASON_NULL_ARGUMENT, [](bool) { return API_InitialProfile(nullptr); });
    r.Add("AddProfile null name", -1, ORV_REASON_NULL_ARGUMENT,
          [](bool) { return API_AddProfile(nullptr, L"main", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L""); });
    r.Add("AddProfile null start page", -1, ORV_REASON_NULL_ARGUMENT,
          [](bool) { return API_AddProfile(L"New", nullptr, 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L""); });
    r.Add("AddProfile null sound", -1, ORV_REASON_NULL_ARGUMENT,
          [](bool) { return API_AddProfile(L"New", L"main", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", nullptr); });
    r.Add("UpdateProfile null new name", 0, ORV_REASON_NULL_ARGUMENT,
          [](bool) { return API_UpdateProfile(L"P", nullptr, L"main", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L""); });
    r.Add("UpdateProfile null sound", 0, ORV_REASON_NULL_ARGUMENT,
          [](bool) { return API_UpdateProfile(L"P", L"P", L"main", 0, 0, 0, 0, 0, 0, 0, nullptr, L"", L"", L""); });
    r.Add("UpdatePage null new name", 0, ORV_REASON_NULL_ARGUMENT,
          [](bool) { return API_UpdatePage(L"P", L"main", nullptr, 0, 0, 0, 0, 0, 0, 0); });
    r.Add("AddPage null name", -1, ORV_REASON_NULL_ARGUMENT, [](bool) { return API_AddPage(L"P", nullptr, 0, 0, 0, 0, 0, 0, 0); });
    r.Add("AddProcess null display name", -1, ORV_REASON_NULL_ARGUMENT, [](bool) { return API_AddProcess(kNewGame, nullptr, L"P"); });
    r.Add("UpdateProcess null display name", 0, ORV_REASON_NULL_ARGUMENT, [](bool) { return API_UpdateProcess(kGameA, nullptr, L"P"); });

    for (const Text& p : DevicelessPaths()) {
        const std::string l = " path " + p.label;
        r.Add("RemoveProcess" + l, 0, Named(p, ORV_REASON_NO_DRIVE_PATH), [p](bool) { return API_RemoveProcess(p.c()); });
        r.Add("AddProcess" + l, -1, Named(p, ORV_REASON_NO_DRIVE_PATH), [p](bool) { return API_AddProcess(p.c(), L"d", L"P"); });
        r.Add("UpdateProcess" + l, 0, Named(p, ORV_REASON_NO_DRIVE_PATH), [p](bool) { return API_UpdateProcess(p.c(), L"d", L"P"); });
    }
    // Drive paths that no binding has: the comparison is exact.
    for (const wchar_t* path : {L"C:\\games\\none.exe", L"C:\\GAMES\\A.EXE", L"C:\\games\\a.exe "}) {
        r.Add("RemoveProcess unbound drive path", 0, ORV_REASON_NO_SUCH_BINDING, [path](bool) { return API_RemoveProcess(path); });
    }

    // Occurrences past the two button-3 functions, and negative ones.
    for (I occurrence : {2, 3, 1000, INT_MAX, -1, -2, INT_MIN}) {
        const std::string l = " occurrence " + std::to_string(occurrence);
        r.Add("RemoveFunction" + l, 0, ORV_REASON_NO_SUCH_FUNCTION, [occurrence](bool) { return API_RemoveFunction(L"P", L"main", kButton3, occurrence); });
        if (occurrence < 0)
            r.Add("UpdateFunction" + l, 0, ORV_REASON_INDEX_OUT_OF_RANGE, [occurrence](bool) {
                return API_UpdateFunction(L"P", L"main", kButton3, occurrence, kKeys, 0, 0x42, 0, 0, 0, 0, 0);
            });
    }
    // Trigger codes no function on the page has (the match is exact).
    const I absentCodes[] = {0, -1, INT_MIN, INT_MAX, static_cast<I>(ORV_BUTTON(4)), kButton3 | 1,
                             kButton3 | static_cast<I>(0x1000000), static_cast<I>(ORV_TRIGGER(ORV_CLASS_X, ORV_SUB_NEGATIVE)),
                             static_cast<I>(ORV_CLASS_X), kPair0 | 0xF};
    for (I code : absentCodes)
        r.Add("RemoveFunction code " + std::to_string(code), 0, ORV_REASON_NO_SUCH_FUNCTION,
              [code](bool) { return API_RemoveFunction(L"P", L"main", code, 0); });

    // Controller indices out of range.
    for (I index : kBadIndices) {
        const std::string l = " index " + std::to_string(index);
        r.Add("SetAssignJoyLimit" + l, 0, ORV_REASON_INDEX_OUT_OF_RANGE, [index](bool) { return API_SetAssignJoyLimit(index, 0, 1, 99, 100, 0, 0); });
        r.Add("UpdateAssignJoyFunc" + l, 0, ORV_REASON_INDEX_OUT_OF_RANGE, [index](bool) { return API_UpdateAssignJoyFunc(index, kXPlus, kRxPlus); });
        r.Add("ClearAssignJoyFunc" + l, 0, ORV_REASON_INDEX_OUT_OF_RANGE, [index](bool) { return API_ClearAssignJoyFunc(index); });
        r.Add("UpdateAssignJoyPair" + l, 0, ORV_REASON_INDEX_OUT_OF_RANGE,
              [index](bool) { return API_UpdateAssignJoyPair(index, kPair1, kXPlus, kYPlus); });
        r.Add("ClearAssignJoyPair" + l, 0, ORV_REASON_INDEX_OUT_OF_RANGE, [index](bool) { return API_ClearAssignJoyPair(index); });
        r.Add("GetJoystickInf" + l, 0, ORV_REASON_INDEX_OUT_OF_RANGE, [index](bool started) {
            ORV_BOOL attached = 7, isXInput = 7;
            wchar_t name[ORV_TEXT_BUFFER_CHARS] = L"untouched", guid[ORV_TEXT_BUFFER_CHARS] = L"untouched";
            const ORV_BOOL result = API_GetJoystickInf(index, &attached, &isXInput, name, guid);
            // Out of range the flags are cleared; a closed gate touches nothing.
            EXPECT_EQ(attached, started ? 0 : 7);
            EXPECT_EQ(isXInput, started ? 0 : 7);
            EXPECT_STREQ(name, L"untouched");
            EXPECT_STREQ(guid, L"untouched");
            return result;
        });
    }
    // The controller that did not open has nothing to clear.
    r.Add("ClearAssignJoyFunc unopened", 0, ORV_REASON_CONTROLLER_NOT_OPEN, [](bool) { return API_ClearAssignJoyFunc(1); });
    r.Add("ClearAssignJoyPair unopened", 0, ORV_REASON_CONTROLLER_NOT_OPEN, [](bool) { return API_ClearAssignJoyPair(1); });

    // Calls that touch no configuration, with bad arguments.
    r.Add("GetLaunchCode null", 0, ORV_REASON_NULL_ARGUMENT, [](bool) { return API_GetLaunchCode(nullptr); });
    for (const Text& p : DevicelessPaths()) {
        r.Ungated("JudgeX64Exe path " + p.label, 0, Named(p, ORV_REASON_NOT_EXECUTABLE), [p](bool) {
            ORV_BOOL isX64 = 7;
            const ORV_BOOL result = API_JudgeX64Exe(p.c(), &isX64);
            EXPECT_EQ(isX64, 7);
            return result;
        });
    }
    r.Ungated("JudgeX64Exe missing file", 0, ORV_REASON_NOT_EXECUTABLE, [](bool) {
        ORV_BOOL isX64 = 7;
        const ORV_BOOL result = API_JudgeX64Exe(L"C:\\no such folder\\no such file.exe", &isX64);
        EXPECT_EQ(isX64, 7);
        return result;
    });
    r.Ungated("JudgeX64Exe a folder", 0, ORV_REASON_NOT_EXECUTABLE, [](bool) {
        ORV_BOOL isX64 = 7;
        const ORV_BOOL result = API_JudgeX64Exe(L"C:\\windows", &isX64);
        EXPECT_EQ(isX64, 7);
        return result;
    });
    r.Ungated("JudgeX64Exe null answer", 0, ORV_REASON_NULL_ARGUMENT, [](bool) { return API_JudgeX64Exe(GetHostPath().c_str(), nullptr); });
    // Nothing is registered in this program: every trampoline answers 0,
    // whatever it is given.
    r.Ungated("OnReport", 0, ORV_REASON_NONE, [](bool) { return OnReport(INT_MIN); });
    r.Ungated("OnStatus null", 0, ORV_REASON_NONE, [](bool) { return OnStatus(nullptr); });
    r.Ungated("OnDeviceChange", 0, ORV_REASON_NONE, [](bool) { return OnDeviceChange(); });
    r.Ungated("OnProfilePage nulls", 0, ORV_REASON_NONE, [](bool) { return OnProfilePage(nullptr, nullptr, nullptr); });
    r.Ungated("OnXYZRot extremes", 0, ORV_REASON_NONE, [](bool) {
        return OnXYZRot(-1, INT_MIN, INT_MAX, -1, 0, INT_MIN, INT_MAX, -1, 0, INT_MIN, INT_MAX, -1, 0);
    });
    r.Ungated("OnPair extremes", 0, ORV_REASON_NONE,
          [](bool) { return OnPair(INT_MAX, INT_MIN, INT_MAX, -1, 0, INT_MIN, INT_MAX, -1, 0, INT_MIN, INT_MAX); });
    r.Ungated("OnSliderTrigger extremes", 0, ORV_REASON_NONE, [](bool) { return OnSliderTrigger(INT_MIN, INT_MAX, -1, 0, INT_MIN); });
    r.Ungated("OnPov extremes", 0, ORV_REASON_NONE, [](bool) { return OnPov(-1, -1, INT_MIN, INT_MAX, 0xF, -1, INT_MIN, INT_MAX, 0); });
    r.Ungated("OnButton nulls", 0, ORV_REASON_NONE, [](bool) { return OnButton(-1, 0xFFFFFFFFu, nullptr, nullptr); });
    r.Ungated("OnAction nulls", 0, ORV_REASON_NONE, [](bool) {
        return OnAction(nullptr, nullptr, nullptr, INT_MAX, INT_MIN, INT_MAX, -1, 0, -1, -1, nullptr, INT_MIN);
    });
    r.Ungated("OnLaunch nulls", 0, ORV_REASON_NONE, [](bool) { return OnLaunch(nullptr, nullptr, nullptr); });
    r.Ungated("Log null format", 0, ORV_REASON_NULL_ARGUMENT, [](bool) { API_Log(nullptr); return 0; });
    r.Ungated("GetDataFolder null buffer", 0, ORV_REASON_NULL_ARGUMENT, [](bool) { API_GetDataFolder(nullptr); return 0; });
    r.Ungated("GetUserFolder null buffer", 0, ORV_REASON_NULL_ARGUMENT, [](bool) { API_GetUserFolder(nullptr); return 0; });
    r.Add("GetCurrentProfile null buffer", 0, ORV_REASON_NULL_ARGUMENT, [](bool) { return API_GetCurrentProfile(nullptr, 16); });
    r.Add("GetCurrentPage null buffer", 0, ORV_REASON_NULL_ARGUMENT, [](bool) { return API_GetCurrentPage(-1, nullptr, 16); });
    for (const I chars : {0, -1, INT_MIN}) {
        r.Add("GetCurrentProfile " + std::to_string(chars) + " chars", 0, ORV_REASON_INDEX_OUT_OF_RANGE, [chars](bool) {
            wchar_t name[4] = L"abc";
            const ORV_BOOL result = API_GetCurrentProfile(name, chars);
            EXPECT_STREQ(name, L"abc");
            return result;
        });
    }
    for (const I joyId : {-2, 4, INT_MIN, INT_MAX}) {
        r.Add("GetCurrentPage joystick " + std::to_string(joyId), 0, ORV_REASON_INDEX_OUT_OF_RANGE, [joyId](bool) {
            wchar_t name[16];
            return API_GetCurrentPage(joyId, name, 16);
        });
    }
    // The poll period works before Begin too; the value itself is checked
    // in the test of its own below.
    for (const I ms : {0, 16, -1, INT_MIN, INT_MAX, 1000}) {
        r.Ungated("SetPollPeriod " + std::to_string(ms), 0, ORV_REASON_INDEX_OUT_OF_RANGE, [ms](bool) {
            const uint32_t before = Engine().joyInput.PollPeriod();
            const ORV_BOOL result = API_SetPollPeriod(ms);
            EXPECT_EQ(Engine().joyInput.PollPeriod(), before);
            EXPECT_EQ(Engine().keyMse.PollPeriod(), before);
            return result;
        });
    }
    return r.rows;
}

void RunRefused(const std::vector<Row>& rows, bool started) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ConfigDump before = DumpConfig(Engine());
        EXPECT_EQ(row.call(started), row.refused);
        ExpectReason(row.gated && !started ? ORV_REASON_NOT_STARTED : row.reason);
        EXPECT_EQ(DumpConfig(Engine()), before);
    }
}

// Started, with a configuration built through the exports.
class BadInput : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(API_BeginOrv(), 1);
        ASSERT_EQ(API_GetJoystickCount(), 2);
        // No switching by the window in front while the table runs.
        API_WatchProcess(0);
        ASSERT_EQ(API_AddProfile(L"P", L"main", 10, 20, 30, 90, 100, 5, 50, L"", L"", L"", L""), 0);
        ASSERT_EQ(API_AddProfile(L"Q", L"main", 1, 2, 3, 4, 5, 6, 7, L"", L"", L"", L""), 1);
        ASSERT_EQ(API_AddPage(L"P", L"main", 0, static_cast<I>(ORV_PAIR_WORD(90, 0, ORV_PAIR_MODE_SECTOR)), 0, 1,
                              static_cast<I>(ORV_HOLD_WORD(300, 600)), static_cast<I>(ORV_THRESHOLD_WORD(50, 80)),
                              static_cast<I>(ORV_PAGE_TIMING_WORD(100, 200))),
                  0);
        ASSERT_EQ(API_AddPage(L"P", L"second", -1, 0, 0, 0, 0, 0, 0), 1);
        ASSERT_EQ(API_AddPage(L"Q", L"main", -1, 0, 0, 0, 0, 0, 0), 0);
        ASSERT_EQ(API_AddFunction(L"P", L"main", kButton3, kKeys, 0, static_cast<I>(ORV_KEYS(0x41, 0x10, 0, 0)), 0, 0, 0,
                                  0, 0),
                  0);
        ASSERT_EQ(API_AddFunction(L"P", L"main", kButton3,
                                  static_cast<I>(ORV_ACTION_KIND(ORV_KIND_MOUSE) | ORV_ACTION_MODE(ORV_MODE_TOGGLE)),
                                  static_cast<I>(ORV_LINK_WORD(4, 0, 0, 1)),
                                  static_cast<I>(ORV_MOUSE_BLOCK(8, -8, 0, 1) | ORV_MOUSE_LEFT), 0, 0,
                                  static_cast<I>(ORV_POSITION_WORD(100, 200)), 0, 250),
                  1);
        ASSERT_EQ(API_AddFunction(L"P", L"main", kXPlus, kKeys, 0, 0x44, 0, 0, 0, 0, 0), 2);
        ASSERT_EQ(API_AddFunction(L"P", L"second", static_cast<I>(ORV_TRIGGER(ORV_CLASS_HAT0, ORV_SUB_UP)), kKeys, 0, 0x26,
                                  0, 0, 0, 0, 0),
                  0);
        ASSERT_EQ(API_AddProcess(kGameA, L"Game A", L"Q"), 0);
        ASSERT_EQ(API_AddProcess(kGameB, L"Game B", L"P"), 1);
        ASSERT_EQ(API_SetAssignJoyLimit(0, 1, 5, 95, 120, 10, -20), 1);
        ASSERT_EQ(API_UpdateAssignJoyFunc(0, kXPlus, kRxPlus), 1);
        ASSERT_EQ(API_UpdateAssignJoyPair(0, kPair1, kXPlus, kYPlus), 1);
        ASSERT_EQ(API_InitialProfile(L"P"), 1);
        ASSERT_EQ(API_SetProfile(L"P"), 1);
        ASSERT_EQ(API_ControlProfileSound(1), 1);
    }
    void TearDown() override { API_EndOrv(); }
};
}  // namespace

TEST_F(BadInput, TheDumpSeesEveryKindOfChange) {
    Rows r;
    r.Add("profile setting", 1, ORV_REASON_NONE, [](bool) {
        return API_UpdateProfile(L"Q", L"Q", L"main", 1, 2, 3, 4, 5, 6, 8, L"", L"", L"", L"");
    });
    r.Add("page word", 1, ORV_REASON_NONE, [](bool) { return API_UpdatePage(L"P", L"second", L"second", -1, 0, 0, 0, 0, 0, 1); });
    r.Add("function word", 1, ORV_REASON_NONE, [](bool) {
        return API_UpdateFunction(L"P", L"main", kButton3, 1, static_cast<I>(ORV_ACTION_KIND(ORV_KIND_MOUSE)), 0,
                                  static_cast<I>(ORV_MOUSE_BLOCK(8, -8, 0, 1) | ORV_MOUSE_LEFT), 0, 0,
                                  static_cast<I>(ORV_POSITION_WORD(100, 201)), 0, 250);
    });
    r.Add("function launch code", 1, ORV_REASON_NONE,
          [](bool) { return API_UpdateFunction(L"P", L"main", kXPlus, 0, kKeys, 0, 0x44, 0, 0, 0, 1, 0); });
    r.Add("binding", 1, ORV_REASON_NONE, [](bool) { return API_UpdateProcess(kGameA, L"Game A", L"P"); });
    r.Add("binding name", 1, ORV_REASON_NONE, [](bool) { return API_UpdateProcess(kGameB, L"Game b", L"P"); });
    r.Add("limits", 1, ORV_REASON_NONE, [](bool) { return API_SetAssignJoyLimit(0, 1, 5, 95, 120, 10, -21); });
    r.Add("remap", 1, ORV_REASON_NONE, [](bool) { return API_UpdateAssignJoyFunc(0, kXPlus, kYPlus); });
    r.Add("pair source", 1, ORV_REASON_NONE, [](bool) { return API_UpdateAssignJoyPair(0, kPair1, kXPlus, kRxPlus); });
    r.Add("default profile", 1, ORV_REASON_NONE, [](bool) { return API_InitialProfile(L"Q"); });
    r.Add("current profile", 1, ORV_REASON_NONE, [](bool) { return API_SetProfile(L"Q"); });
    r.Add("profile sound", 1, ORV_REASON_NONE, [](bool) { return API_ControlProfileSound(0); });
    r.Add("watch process", 0, ORV_REASON_NONE, [](bool) { return API_WatchProcess(1); });
    r.Add("mapping off", 1, ORV_REASON_NONE, [](bool) { return API_ControlOrv(0); });
    r.Add("paused", 1, ORV_REASON_NONE, [](bool) { return API_PauseOrv(); });
    r.Add("profile name", 1, ORV_REASON_NONE, [](bool) {
        return API_UpdateProfile(L"Q", L"R", L"main", 1, 2, 3, 4, 5, 6, 8, L"", L"", L"", L"");
    });
    for (const Row& row : r.rows) {
        SCOPED_TRACE(row.what);
        const ConfigDump before = DumpConfig(Engine());
        EXPECT_EQ(row.call(true), row.refused);
        ExpectReason(row.reason);
        EXPECT_NE(DumpConfig(Engine()), before);
    }
}

TEST_F(BadInput, RefusedCallsLeaveTheConfigurationAlone) {
    Rows r;
    // The name exists: nothing is added, and the answer is 0.
    r.Add("AddProfile duplicate", 0, ORV_REASON_NAME_TAKEN,
          [](bool) { return API_AddProfile(L"P", L"x", 9, 9, 9, 9, 9, 9, 9, L"", L"", L"", L""); });
    r.Add("AddProfile duplicate of the second", 0, ORV_REASON_NAME_TAKEN,
          [](bool) { return API_AddProfile(L"Q", L"x", 9, 9, 9, 9, 9, 9, 9, L"", L"", L"", L""); });
    RunRefused(r.rows, true);
    RunRefused(RefusedCalls(), true);
}

// Calls whose change is made but leave the mapping unarmed answer 0 and say
// why; a second Begin is refused as such.
TEST_F(BadInput, CallsThatLeaveTheMappingUnarmedSayWhy) {
    ASSERT_EQ(API_AddProfile(L"Empty", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 2);
    ExpectReason(ORV_REASON_NONE);
    const struct Step {
        const char* what;
        std::function<int64_t()> call;
        int64_t result;
        int32_t reason;
    } steps[] = {
        {"switch to a profile without pages", [] { return API_SetProfile(L"Empty"); }, 0,
         ORV_REASON_PROFILE_HAS_NO_PAGE},
        {"mapping on", [] { return API_ControlOrv(1); }, 0, ORV_REASON_PROFILE_HAS_NO_PAGE},
        {"remove the current profile", [] { return API_RemoveProfile(L"Empty"); }, 1, ORV_REASON_NONE},
        {"reset without a profile", [] { return API_ResetOrv(); }, 0, ORV_REASON_NO_CURRENT_PROFILE},
        {"resume without a profile", [] { return API_ResumeOrv(); }, 0, ORV_REASON_NO_CURRENT_PROFILE},
        {"begin again", [] { return API_BeginOrv(); }, 0, ORV_REASON_STARTED},
        {"switch to a profile with pages", [] { return API_SetProfile(L"P"); }, 1, ORV_REASON_NONE},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.call(), s.result);
        ExpectReason(s.reason);
    }
}

// The assignment exports store what they were given before they find that a
// code has no input or that the controller did not open; they answer 0, and
// that record is all that changed.
TEST_F(BadInput, RefusedAssignmentsKeepTheirRecord) {
    const I hatDiagonal = static_cast<I>(ORV_TRIGGER(ORV_CLASS_HAT0, ORV_SUB_UP_RIGHT));
    const I pairCode = static_cast<I>(ORV_TRIGGER(ORV_CLASS_PAIR0, ORV_SUB_UP));
    struct Case {
        std::string what;
        std::function<ORV_BOOL()> call;
        size_t index;       // the record that changes
        std::string entry;  // a line it holds afterwards, or no longer holds
        bool holds;
        int32_t reason;
    } cases[] = {
        {"pair code as logical", [&] { return API_UpdateAssignJoyFunc(0, pairCode, kXPlus); }, 0,
         "remap 0000d213 <- 0000c011", true, ORV_REASON_CODE_NEVER_FIRES},
        {"hat diagonal as source", [&] { return API_UpdateAssignJoyFunc(0, kXPlus, hatDiagonal); }, 0,
         "remap 0000c011 <- 0000d244", true, ORV_REASON_CODE_NEVER_FIRES},
        {"button 33", [&] { return API_UpdateAssignJoyFunc(0, static_cast<I>(ORV_REMAP_BUTTON(33)), kXPlus); }, 0,
         "remap 00210000 <- 0000c011", true, ORV_REASON_CODE_NEVER_FIRES},
        {"every bit set", [&] { return API_UpdateAssignJoyFunc(0, -1, -1); }, 0, "remap ffffffff <- ffffffff", true, ORV_REASON_CODE_NEVER_FIRES},
        {"not a pair code", [&] { return API_UpdateAssignJoyPair(0, kXPlus, kXPlus, kYPlus); }, 0,
         "pair 0000c011 x=0000c011 y=0000c021", true, ORV_REASON_BAD_CODE},
        {"pair code with a sub-index", [&] { return API_UpdateAssignJoyPair(0, kPair0 | 3, kXPlus, kYPlus); }, 0,
         "pair 0000d213 x=0000c011 y=0000c021", true, ORV_REASON_BAD_CODE},
        {"pair source without input", [&] { return API_UpdateAssignJoyPair(0, kPair0, pairCode, kYPlus); }, 0,
         "pair 0000d210 x=0000d213 y=0000c021", true, ORV_REASON_CODE_NEVER_FIRES},
        {"limits, unopened", [&] { return API_SetAssignJoyLimit(1, 2, 5, 90, 150, 30, 40); }, 1,
         "joyId=2 limits=5,90,150 rotation=30,40", true, ORV_REASON_CONTROLLER_NOT_OPEN},
        {"remap, unopened", [&] { return API_UpdateAssignJoyFunc(1, kXPlus, kRxPlus); }, 1,
         "remap 0000c011 <- 0000c041", true, ORV_REASON_CONTROLLER_NOT_OPEN},
        {"pair, unopened", [&] { return API_UpdateAssignJoyPair(1, kPair1, kXPlus, kYPlus); }, 1,
         "pair 0000d220 x=0000c011 y=0000c021", true, ORV_REASON_CONTROLLER_NOT_OPEN},
        {"clearing remaps, unopened", [&] { return API_ClearAssignJoyFunc(1); }, 1, "remap", false, ORV_REASON_CONTROLLER_NOT_OPEN},
        {"clearing pairs, unopened", [&] { return API_ClearAssignJoyPair(1); }, 1, "pair", false, ORV_REASON_CONTROLLER_NOT_OPEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ConfigDump before = DumpConfig(Engine());
        EXPECT_EQ(c.call(), 0);
        ExpectReason(c.reason);
        const ConfigDump after = DumpConfig(Engine());
        EXPECT_EQ(after.flags, before.flags);
        EXPECT_EQ(after.profiles, before.profiles);
        EXPECT_EQ(after.bindings, before.bindings);
        ASSERT_EQ(after.assignments.size(), 2u);
        EXPECT_EQ(after.assignments[1 - c.index], before.assignments[1 - c.index]);
        EXPECT_NE(after.assignments[c.index], before.assignments[c.index]);
        EXPECT_EQ(after.assignments[c.index].find(c.entry) != std::string::npos, c.holds) << after.assignments[c.index];
    }
}

TEST_F(BadInput, BooleanArgumentsReadTheLowByte) {
    struct Value {
        I v;
        bool on;
    } values[] = {{0, false},     {1, true},         {0x100, false}, {-256, false}, {INT_MIN, false},
                  {0x10000, false}, {-1, true},      {0x1FF, true},  {INT_MAX, true}, {static_cast<I>(0x80000001u), true}};
    struct Flag {
        const char* name;
        std::function<void(I)> set;
        std::function<bool()> read;
    } flags[] = {
        {"ControlOrv", [](I v) { API_ControlOrv(v); }, [] { return Engine().engineRunning; }},
        {"ReportOrv", [](I v) { EXPECT_EQ(API_ReportOrv(v), 1); },
         [] { return Engine().report.IsEnabled(); }},
        {"ControlProfileSound", [](I v) { EXPECT_EQ(API_ControlProfileSound(v), 1); },
         [] { return Engine().profileSound; }},
        {"WatchProcess", [](I v) { EXPECT_EQ(API_WatchProcess(v), 0); }, [] { return Engine().watchProcess; }},
    };
    for (const Flag& f : flags) {
        for (const Value& v : values) {
            SCOPED_TRACE(testing::Message() << f.name << "(" << v.v << ")");
            f.set(v.on ? 0 : 1);
            ASSERT_EQ(f.read(), !v.on);
            f.set(v.v);
            EXPECT_EQ(f.read(), v.on);
        }
    }
}

// The host's period holds across End and Begin and reaches the running
// input and the output; a refused one leaves the last good value.
TEST_F(BadInput, PollPeriodOutlivesEndAndBeginAndRefusalsKeepIt) {
    OrvMain& e = Engine();
    ASSERT_EQ(API_SetPollPeriod(4), 1);
    ExpectReason(ORV_REASON_NONE);
    EXPECT_EQ(e.joyInput.PollPeriod(), 4u);
    ASSERT_EQ(API_EndOrv(), 1);
    EXPECT_EQ(e.joyInput.PollPeriod(), 4u);
    EXPECT_EQ(API_SetPollPeriod(16), 0);
    ExpectReason(ORV_REASON_INDEX_OUT_OF_RANGE);
    ASSERT_EQ(API_SetPollPeriod(1), 1);
    ASSERT_EQ(API_BeginOrv(), 1);
    EXPECT_EQ(e.joyInput.PollPeriod(), 1u);
    EXPECT_EQ(e.keyMse.PollPeriod(), 1u);
    EXPECT_EQ(API_SetPollPeriod(0), 0);
    EXPECT_EQ(e.joyInput.PollPeriod(), 1u);
    ASSERT_EQ(API_SetPollPeriod(15), 1);
    EXPECT_EQ(e.joyInput.PollPeriod(), 15u);
    EXPECT_EQ(e.keyMse.PollPeriod(), 15u);
}

namespace {
// Not started: the configuration is placed in the store directly, since no
// export can build it now.
class ClosedGates : public testing::Test {
protected:
    void SetUp() override {
        OrvMain& e = Engine();
        ASSERT_FALSE(e.IsStarted());
        LockGuard guard(e.lock);
        ConfigStore& c = e.config;
        const ProfileSettings settings{L"main", {10, 20, 30, 90, 100, 5, 50}, {L"", L"", L"", L""}};
        Profile& p = c.AddProfileRecord(L"P", settings);
        Page& main = c.AddPageRecord(p, L"main", PageWords{0, ORV_PAIR_WORD(90, 0, 1), 0, 1, 300, 50, 100});
        c.AddPageRecord(p, L"second", PageWords{0xFFFFFFFFu, 0, 0, 0, 0, 0, 0});
        c.AddFunctionRecord(main, FunctionWords{ORV_BUTTON(3), ORV_KIND_KEYS, 0, {0x41, 0, 0}, 0, 0, 0});
        c.AddFunctionRecord(main, FunctionWords{ORV_BUTTON(3), ORV_KIND_MOUSE, 0, {8, 0, 0}, 0, 0, 0});
        c.AddFunctionRecord(main, FunctionWords{static_cast<uint32_t>(kXPlus), ORV_KIND_KEYS, 0, {0x44, 0, 0}, 0, 0, 0});
        Profile& q = c.AddProfileRecord(L"Q", settings);
        c.AddPageRecord(q, L"main", PageWords{0xFFFFFFFFu, 0, 0, 0, 0, 0, 0});
        c.AddBindingRecord(ToDevicePath(kGameA), kGameA, L"Game A", L"Q", LaunchCode(kGameA));
        c.AddBindingRecord(ToDevicePath(kGameB), kGameB, L"Game B", L"P", LaunchCode(kGameB));
        for (int i = 0; i < 2; ++i) {
            JoyAssignment& a = c.AddJoyAssignment();
            a.joyId = i;
            a.remaps.push_back(std::make_unique<InputRemap>(InputRemap{static_cast<uint32_t>(kXPlus),
                                                                        static_cast<uint32_t>(kRxPlus)}));
        }
        e.defaultProfileName = L"P";
        e.currentProfile = &p;
        e.currentPage = &main;
        e.profileSound = true;
        e.watchProcess = false;
    }
    // End empties the store and resets the flags.
    void TearDown() override { API_EndOrv(); }
};
}  // namespace

TEST_F(ClosedGates, EveryGatedExportRefusesAndChangesNothing) {
    Rows r;
    r.Add("UpdateOrv", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_UpdateOrv(); });
    r.Add("ControlOrv on", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_ControlOrv(1); });
    r.Add("ControlOrv off", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_ControlOrv(0); });
    r.Add("ReportOrv on", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_ReportOrv(1); });
    r.Add("ReportOrv off", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_ReportOrv(0); });
    r.Add("PauseOrv", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_PauseOrv(); });
    r.Add("ResumeOrv", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_ResumeOrv(); });
    r.Add("ResetOrv", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_ResetOrv(); });
    r.Add("ClearAllData", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_ClearAllData(); });
    r.Add("ControlProfileSound off", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_ControlProfileSound(0); });
    r.Add("WatchProcess on", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_WatchProcess(1); });
    r.Add("GetJoystickCount", -1, ORV_REASON_NOT_STARTED, [](bool) { return API_GetJoystickCount(); });
    r.Add("GetJoystickInf 0", 0, ORV_REASON_NOT_STARTED, [](bool) {
        ORV_BOOL attached = 7, isXInput = 7;
        const ORV_BOOL result = API_GetJoystickInf(0, &attached, &isXInput, nullptr, nullptr);
        EXPECT_EQ(attached, 7);
        EXPECT_EQ(isXInput, 7);
        return result;
    });
    r.Add("UpdateJoystick", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_UpdateJoystick(); });
    r.Add("SetAssignJoyLimit", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_SetAssignJoyLimit(0, 2, 1, 99, 100, 0, 0); });
    r.Add("UpdateAssignJoyFunc", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_UpdateAssignJoyFunc(0, kYPlus, kRxPlus); });
    r.Add("ClearAssignJoyFunc", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_ClearAssignJoyFunc(0); });
    r.Add("UpdateAssignJoyPair", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_UpdateAssignJoyPair(0, kPair1, kXPlus, kYPlus); });
    r.Add("ClearAssignJoyPair", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_ClearAssignJoyPair(0); });
    r.Add("InitialProfile", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_InitialProfile(L"Q"); });
    r.Add("InitialProfile unknown", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_InitialProfile(L"nobody"); });
    r.Add("SetProfile", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_SetProfile(L"Q"); });
    r.Add("ClearProfile", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_ClearProfile(); });
    r.Add("RemoveProfile", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_RemoveProfile(L"Q"); });
    r.Add("AddProfile", -1, ORV_REASON_NOT_STARTED,
          [](bool) { return API_AddProfile(L"New", L"main", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L""); });
    r.Add("UpdateProfile", 0, ORV_REASON_NOT_STARTED,
          [](bool) { return API_UpdateProfile(L"P", L"P2", L"main", 0, 0, 0, 0, 0, 0, 0, L"", L"", L"", L""); });
    r.Add("ClearPage", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_ClearPage(L"P"); });
    r.Add("RemovePage", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_RemovePage(L"P", L"second"); });
    r.Add("AddPage", -1, ORV_REASON_NOT_STARTED, [](bool) { return API_AddPage(L"P", L"third", -1, 0, 0, 0, 0, 0, 0); });
    r.Add("UpdatePage", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_UpdatePage(L"P", L"main", L"m", 0, 0, 0, 0, 0, 0, 0); });
    r.Add("ClearFunction", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_ClearFunction(L"P", L"main"); });
    r.Add("RemoveFunction", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_RemoveFunction(L"P", L"main", kButton3, 0); });
    r.Add("AddFunction", -1, ORV_REASON_NOT_STARTED,
          [](bool) { return API_AddFunction(L"P", L"main", kButton3, kKeys, 0, 0x41, 0, 0, 0, 0, 0); });
    r.Add("UpdateFunction", 0, ORV_REASON_NOT_STARTED,
          [](bool) { return API_UpdateFunction(L"P", L"main", kButton3, 0, kKeys, 0, 0x42, 0, 0, 0, 0, 0); });
    r.Add("UpdateFunction new occurrence", 0, ORV_REASON_NOT_STARTED,
          [](bool) { return API_UpdateFunction(L"P", L"main", kButton3, 2, kKeys, 0, 0x42, 0, 0, 0, 0, 0); });
    r.Add("ClearProcess", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_ClearProcess(); });
    r.Add("RemoveProcess", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_RemoveProcess(kGameA); });
    r.Add("AddProcess", -1, ORV_REASON_NOT_STARTED, [](bool) { return API_AddProcess(kNewGame, L"New", L"P"); });
    r.Add("UpdateProcess", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_UpdateProcess(kGameA, L"Renamed", L"P"); });
    r.Add("GetLaunchCode", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_GetLaunchCode(kGameA); });
    r.Add("GetCurrentProfile", 0, ORV_REASON_NOT_STARTED, [](bool) {
        wchar_t name[16];
        return API_GetCurrentProfile(name, 16);
    });
    r.Add("GetCurrentPage", 0, ORV_REASON_NOT_STARTED, [](bool) {
        wchar_t name[16];
        return API_GetCurrentPage(-1, name, 16);
    });
    r.Add("IsPreview", 0, ORV_REASON_NOT_STARTED, [](bool) { return API_IsPreview(); });
    r.Add("CheckProfile", -1, ORV_REASON_NOT_STARTED, [](bool) { return API_CheckProfile(L"P", &NeverCalled); });
    RunRefused(r.rows, false);
    // The bad arguments are refused by the gate as well.
    RunRefused(RefusedCalls(), false);
}
