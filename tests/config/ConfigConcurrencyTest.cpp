// Host threads editing the configuration while another switches profiles
// (as the foreground watcher does) and another plays profile sounds (as the
// engine does): no hang, no torn state.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "config/SoundApi.h"
#include "main/FunctionOps.h"
#include "main/OrvMain.h"
#include "main/ProfileOps.h"
#include "support/ScopedSeam.h"
#include "support/WaitFor.h"

using namespace configops;

namespace {
std::atomic<int> g_plays{0};
std::atomic<int> g_torn{0};
// Reads the image a little after the call, as asynchronous playback does:
// an image freed meanwhile no longer holds one file's bytes.
BOOL WINAPI CountPlay(LPCWSTR sound, HMODULE, DWORD) {
    if (sound) {
        SwitchToThread();
        const volatile char* bytes = reinterpret_cast<const volatile char*>(sound);
        const char first = bytes[0];
        if ((first != 'A' && first != 'B') || bytes[1] != first || bytes[2] != first || bytes[3] != first) ++g_torn;
    }
    ++g_plays;
    return TRUE;
}

std::wstring TempFile(const std::wstring& name, const char* content) {
    wchar_t dir[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + L"orvane_conc_" + std::to_wstring(GetCurrentProcessId()) + name;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, content, static_cast<DWORD>(strlen(content)), &written, nullptr);
    CloseHandle(f);
    return path;
}
}  // namespace

TEST(ConfigConcurrency, EditsSwitchesAndPlaybackInterleave) {
    ScopedSeam sound(Sound().playSound, &CountPlay);
    const std::wstring a = TempFile(L"a.wav", "AAAA"), b = TempFile(L"b.wav", "BBBBBBBB");
    {
        OrvMain main;
        ASSERT_EQ(AddProfile(main, L"A", ProfileSettings{L"main", {}, {a, a, a, a}}), 0);
        ASSERT_EQ(AddProfile(main, L"B", ProfileSettings{L"main", {}, {b, b, b, b}}), 1);
        ASSERT_EQ(AddPage(main, L"A", L"main", PageWords{}), 0);
        ASSERT_EQ(AddPage(main, L"B", L"main", PageWords{}), 0);  // both loadable

        constexpr int kRounds = 1000;
        std::atomic<int> finished{0};
        std::atomic<bool> ok{true};
        std::thread switcher([&] {
            for (int i = 0; i < kRounds; ++i)
                if (!SetProfile(main, i % 2 ? L"A" : L"B")) ok = false;
            ++finished;
        });
        std::thread editor([&] {
            for (int i = 0; i < kRounds; ++i) {
                if (AddPage(main, L"B", L"p", PageWords{}) < 0) ok = false;
                if (AddFunction(main, L"B", L"p", FunctionWords{0x30000, 1, 0, {0x41, 0, 0}, 0, 0, 0}) < 0) ok = false;
                if (!UpdateProfile(main, L"B", L"B", ProfileSettings{L"p", {i}, {b, b, i % 2 ? a : b, b}}))
                    ok = false;
                if (!RemovePage(main, L"B", L"p")) ok = false;
            }
            ++finished;
        });
        std::thread player([&] {
            for (int i = 0; i < kRounds * 8; ++i) main.PlayProfileSound(2 + i % 5);
            ++finished;
        });
        if (!WaitFor([&] { return finished == 3; }, 60000)) {
            ADD_FAILURE() << "operations did not finish: a lock is held for good";
            TerminateProcess(GetCurrentProcess(), 3);  // the threads cannot be joined
        }
        switcher.join();
        editor.join();
        player.join();
        EXPECT_TRUE(ok);
        EXPECT_GT(g_plays.load(), 0);
        EXPECT_EQ(g_torn.load(), 0);
        ASSERT_NE(main.config.FindProfile(L"B"), nullptr);
        EXPECT_EQ(main.config.FindProfile(L"B")->pages.size(), 1u);  // the edited page is gone
        main.End();
    }
    DeleteFileW(a.c_str());
    DeleteFileW(b.c_str());
}
