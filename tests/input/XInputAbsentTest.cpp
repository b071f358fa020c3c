// The shipped OrvaneRun.dll on a system without XInput: every file name the
// engine tries is moved out of the system directory of this test's own Wine
// prefix for the duration, so the loads fail for real.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/XInputTable.h"
#include "orvane/OrvaneRun.h"

namespace {
template <class Fn>
Fn Proc(HMODULE dll, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

std::wstring SystemPath(const wchar_t* name) {
    wchar_t dir[MAX_PATH] = {};
    GetSystemDirectoryW(dir, MAX_PATH);
    return std::wstring(dir) + name;
}

// Moves the XInput libraries aside and back. A run that died halfway left
// them aside: they are put back first.
class XInputAside {
public:
    static constexpr const wchar_t* kSuffix = L".orvane-aside";
    XInputAside() { Restore(); }
    ~XInputAside() { Restore(); }
    bool Hide() {
        for (const wchar_t* name : kXInputLibraryNames) {
            // The file's own spelling, so it comes back under it.
            WIN32_FIND_DATAW found;
            HANDLE find = FindFirstFileW(SystemPath(name).c_str(), &found);
            if (find == INVALID_HANDLE_VALUE) continue;
            FindClose(find);
            std::wstring path = SystemPath((L"\\" + std::wstring(found.cFileName)).c_str());
            if (!MoveFileW(path.c_str(), (path + kSuffix).c_str())) return false;
            moved_.push_back(path);
        }
        return true;
    }
    void Restore() {
        for (const std::wstring& path : moved_) MoveFileW((path + kSuffix).c_str(), path.c_str());
        moved_.clear();
        for (const wchar_t* name : kXInputLibraryNames) {
            std::wstring path = SystemPath(name);
            if (GetFileAttributesW((path + kSuffix).c_str()) != INVALID_FILE_ATTRIBUTES)
                MoveFileW((path + kSuffix).c_str(), path.c_str());
        }
    }

private:
    std::vector<std::wstring> moved_;
};

bool AnyXInputLoaded() {
    for (const wchar_t* name : kXInputLibraryNames)
        if (GetModuleHandleW(SystemPath(name).c_str())) return true;
    return false;
}

std::vector<std::wstring> g_statuses;
int32_t __stdcall CollectStatus(const wchar_t* text) {
    g_statuses.push_back(text);
    return 0;
}

class XInputAbsent : public testing::Test {
protected:
    void SetUp() override {
        dll = LoadLibraryW(L"OrvaneRun.dll");
        ASSERT_TRUE(dll) << GetLastError();
        begin = Proc<ORV_BOOL (*)()>(dll, "API_BeginOrv");
        end = Proc<ORV_BOOL (*)()>(dll, "API_EndOrv");
        updateJoystick = Proc<ORV_BOOL (*)()>(dll, "API_UpdateJoystick");
        joystickCount = Proc<int32_t (*)()>(dll, "API_GetJoystickCount");
        Proc<void (*)(OrvOnStatus)>(dll, "SetCBOnStatus")(&CollectStatus);
        g_statuses.clear();
        ASSERT_FALSE(AnyXInputLoaded());
    }
    void TearDown() override {
        aside.Restore();
        if (dll) FreeLibrary(dll);
    }
    XInputAside aside;
    HMODULE dll = nullptr;
    ORV_BOOL (*begin)() = nullptr;
    ORV_BOOL (*end)() = nullptr;
    ORV_BOOL (*updateJoystick)() = nullptr;
    int32_t (*joystickCount)() = nullptr;
};
}  // namespace

TEST_F(XInputAbsent, BeginFailsWithTheJoystickStatusAndWorksOnceXInputIsBack) {
    ASSERT_TRUE(aside.Hide());
    ASSERT_FALSE(LoadLibraryW(SystemPath(kXInputLibraryNames[0]).c_str()));
    EXPECT_EQ(begin(), 0);
    EXPECT_EQ(g_statuses, std::vector<std::wstring>{L"cannot start joystick routine."});
    EXPECT_EQ(joystickCount(), -1);  // not started
    EXPECT_EQ(end(), 1);
    aside.Restore();
    EXPECT_EQ(begin(), 1);
    EXPECT_EQ(g_statuses.size(), 1u);
    EXPECT_TRUE(AnyXInputLoaded());
    EXPECT_EQ(joystickCount(), 0);  // Wine's DirectInput has no controller
    EXPECT_EQ(end(), 1);
    EXPECT_FALSE(AnyXInputLoaded());
}

TEST_F(XInputAbsent, AJoystickRestartWithoutXInputFailsAndTheNextOneWorks) {
    ASSERT_EQ(begin(), 1);
    ASSERT_TRUE(AnyXInputLoaded());
    ASSERT_TRUE(aside.Hide());
    updateJoystick();  // no profile: its result is the re-arming's, 0
    EXPECT_EQ(g_statuses, std::vector<std::wstring>{L"cannot start joystick routine."});
    EXPECT_FALSE(AnyXInputLoaded());
    EXPECT_EQ(joystickCount(), 0);  // still started, with no joystick
    aside.Restore();
    updateJoystick();
    EXPECT_EQ(g_statuses.size(), 1u);
    EXPECT_TRUE(AnyXInputLoaded());
    EXPECT_EQ(end(), 1);
}
