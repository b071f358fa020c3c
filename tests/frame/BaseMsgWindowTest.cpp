#include <windows.h>

#include <gtest/gtest.h>

#include "support/WaitFor.h"

#include <atomic>
#include <string>

#include "frame/ImplMsgWindow.h"

namespace {

struct Owner {
    std::atomic<int> ticks{0};
    std::atomic<int> changes{0};
    std::atomic<DWORD> changeThread{0};
    WPARAM lastW = 0;
    void Tick() { ++ticks; }
    void OnDeviceChange(WPARAM w, LPARAM) {
        lastW = w;
        changeThread = GetCurrentThreadId();
        ++changes;
    }
};
}  // namespace

TEST(BaseMsgWindow, CreatePumpsIdleAndDestroyTearsDown) {
    Owner o;
    ImplMsgWindow<Owner> w(&o);
    HWND hwnd = w.Create(GetModuleHandleW(nullptr));
    ASSERT_TRUE(hwnd);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_TRUE(w.IsPumping());
    // The idle routine runs about once a millisecond.
    ASSERT_TRUE(WaitFor([&] { return o.ticks >= 50; }));

    std::wstring cls = w.ClassName();
    w.Destroy();
    EXPECT_FALSE(IsWindow(hwnd));
    WNDCLASSW wc;
    EXPECT_FALSE(GetClassInfoW(GetModuleHandleW(nullptr), cls.c_str(), &wc));
    int after = o.ticks;
    Sleep(50);
    EXPECT_EQ(o.ticks, after);
    w.Destroy();  // idempotent
}

TEST(BaseMsgWindow, TwoWindowsGetTwoClassNames) {
    Owner a, b;
    ImplMsgWindow<Owner> wa(&a), wb(&b);
    ASSERT_TRUE(wa.Create(GetModuleHandleW(nullptr)));
    ASSERT_TRUE(wb.Create(GetModuleHandleW(nullptr)));
    std::wstring ca = wa.ClassName(), cb = wb.ClassName();
    EXPECT_NE(ca, cb);
    EXPECT_EQ(ca.size(), 8u);
    wchar_t expected[16];
    wsprintfW(expected, L"%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(
                                     static_cast<BaseMsgWindow*>(&wa))));
    EXPECT_EQ(ca, expected);
}

TEST(BaseMsgWindow, QuitStopsThePumpPassesButDestroyStillWorks) {
    Owner o;
    ImplMsgWindow<Owner> w(&o);
    HWND hwnd = w.Create(GetModuleHandleW(nullptr));
    ASSERT_TRUE(hwnd);
    ASSERT_TRUE(WaitFor([&] { return o.ticks > 0; }));
    SendMessageW(hwnd, WM_QUIT, 0, 0);
    EXPECT_FALSE(w.IsPumping());
    // At most the pass that was under way finishes.
    Sleep(20);
    int settled = o.ticks;
    Sleep(300);
    EXPECT_LE(o.ticks, settled + 1);
    EXPECT_TRUE(IsWindow(hwnd));
    w.Destroy();
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(BaseMsgWindow, DeviceChangeRunsOnTheCreatingThread) {
    Owner o;
    ImplMsgWindow<Owner> w(&o);
    HWND hwnd = w.Create(GetModuleHandleW(nullptr));
    ASSERT_TRUE(hwnd);
    PostMessageW(hwnd, WM_DEVICECHANGE, 7, 0);
    MSG msg;
    ASSERT_TRUE(WaitFor([&] {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return o.changes == 1;
    }));
    EXPECT_EQ(o.lastW, 7u);
    EXPECT_EQ(o.changeThread.load(), GetCurrentThreadId());
}

TEST(BaseMsgWindow, NullOwnerThrows) {
    try {
        ImplMsgWindow<Owner> w(nullptr);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "impl_msg_window, null pointer");
    }
}
