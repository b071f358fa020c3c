#include <windows.h>

#include <gtest/gtest.h>

#include "support/HelperThread.h"
#include "support/WaitFor.h"

#include <atomic>
#include <cstdint>
#include <new>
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

// A class name is the object's whole address in lower-case hex, as many
// digits as a pointer has nibbles: 8 in a 32-bit build, 16 in a 64-bit one.
std::wstring AddressDigits(const void* object) {
    uintptr_t v = reinterpret_cast<uintptr_t>(object);
    std::wstring digits(2 * sizeof v, L'0');
    for (size_t i = digits.size(); i-- > 0; v >>= 4) digits[i] = L"0123456789abcdef"[v & 0xF];
    return digits;
}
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
    EXPECT_EQ(ca.size(), 2 * sizeof(void*));
    EXPECT_EQ(ca, AddressDigits(static_cast<BaseMsgWindow*>(&wa)));
    EXPECT_EQ(cb, AddressDigits(static_cast<BaseMsgWindow*>(&wb)));
}

// An object at the top of the address space: in a 64-bit build its address
// has a non-zero upper half, which a name cut to 32 bits or with its halves
// swapped would get wrong.
TEST(BaseMsgWindow, AClassNameHoldsTheUpperDigitsOfAHighAddress) {
    void* memory = VirtualAlloc(nullptr, sizeof(ImplMsgWindow<Owner>), MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN,
                                PAGE_READWRITE);
    ASSERT_NE(memory, nullptr);
    Owner o;
    auto* w = new (memory) ImplMsgWindow<Owner>(&o);
    const auto address = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(static_cast<BaseMsgWindow*>(w)));
    if (sizeof(void*) == 8) {
        EXPECT_NE(address >> 32, 0u) << "a top-down allocation below 4 GB";
    }
    EXPECT_TRUE(w->Create(GetModuleHandleW(nullptr)));
    EXPECT_EQ(std::wstring(w->ClassName()), AddressDigits(static_cast<BaseMsgWindow*>(w)));
    w->~ImplMsgWindow<Owner>();
    VirtualFree(memory, 0, MEM_RELEASE);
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

// A host may stop the input on another thread than the one that started it;
// only the creating thread can destroy a window.
TEST(BaseMsgWindow, DestroyOnAnotherThreadLetsTheObjectCreateAgain) {
    Owner o;
    ImplMsgWindow<Owner> w(&o);
    HelperThread creator;
    HWND first = nullptr;
    creator.Run([&] { first = w.Create(GetModuleHandleW(nullptr)); });
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitFor([&] { return o.ticks > 0; }));

    w.Destroy();
    EXPECT_FALSE(w.IsPumping());
    int after = o.ticks;
    // The old window no longer reaches the owner, and its own thread
    // destroys it at its next message dispatch.
    PostMessageW(first, WM_DEVICECHANGE, 7, 0);
    creator.Pump();
    EXPECT_EQ(o.changes.load(), 0);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(o.ticks, after);

    // Created again, here, with the notices on this thread.
    HWND second = w.Create(GetModuleHandleW(nullptr));
    ASSERT_TRUE(second);
    ASSERT_TRUE(WaitFor([&] { return o.ticks > after; }));
    PostMessageW(second, WM_DEVICECHANGE, 7, 0);
    MSG msg;
    ASSERT_TRUE(WaitFor([&] {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return o.changes == 1;
    }));
    EXPECT_EQ(o.changeThread.load(), GetCurrentThreadId());
    std::wstring cls = w.ClassName();
    w.Destroy();
    EXPECT_FALSE(IsWindow(second));
    WNDCLASSW wc;
    EXPECT_FALSE(GetClassInfoW(GetModuleHandleW(nullptr), cls.c_str(), &wc));
}

TEST(BaseMsgWindow, RecreatedWhileTheOldWindowWaitsForItsThread) {
    Owner o;
    ImplMsgWindow<Owner> w(&o);
    HelperThread creator;
    HWND first = nullptr;
    creator.Run([&] { first = w.Create(GetModuleHandleW(nullptr)); });
    ASSERT_TRUE(first);
    w.Destroy();
    // The creating thread has not dispatched anything yet: the old window
    // still exists, and the object is startable on either thread.
    HWND second = w.Create(GetModuleHandleW(nullptr));
    ASSERT_TRUE(second);
    w.Destroy();
    HWND third = nullptr;
    creator.Run([&] {
        third = w.Create(GetModuleHandleW(nullptr));
        // The creating thread takes its old window down itself.
        EXPECT_FALSE(IsWindow(first));
    });
    ASSERT_TRUE(third);
    ASSERT_TRUE(WaitFor([&] { return o.ticks > 0; }));
    creator.Run([&] { w.Destroy(); });
    EXPECT_FALSE(IsWindow(third));
    EXPECT_FALSE(IsWindow(second));
}
