#pragma once
// Real windows for the foreground tests: front apps in processes of their
// own, and windows of the test process itself (the host's windows).
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "support/HostWindow.h"
#include "support/WaitFor.h"
#include "watch/FrontAppProtocol.h"
#include "watch/ProcessPath.h"


inline std::wstring TestFolder() {
    std::wstring self = GetHostPath();
    return self.substr(0, self.rfind(L'\\') + 1);
}

inline HWND TopOwner(HWND w) {
    for (HWND owner; w && (owner = reinterpret_cast<HWND>(GetWindowLongPtrW(w, GWLP_HWNDPARENT))) != nullptr;)
        w = owner;
    return w;
}

// A front app (FrontApp.cpp) started from `relativePath` under the test
// folder with its borderless window at `rect`. Its window comes to the front
// as it starts; the constructor returns when it is there.
class FrontApp {
public:
    FrontApp(const std::wstring& relativePath, const Rect4& rect) : path_(TestFolder() + relativePath) {
        std::wstring cmd = L"\"" + path_ + L"\" " + std::to_wstring(rect[0]) + L" " + std::to_wstring(rect[1]) +
                           L" " + std::to_wstring(rect[2] - rect[0]) + L" " + std::to_wstring(rect[3] - rect[1]);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        if (!CreateProcessW(path_.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_))
            return;
        // Settled only once its own start has brought it to the front, so
        // the start cannot overtake a later request of the test.
        WaitFor([&] { return (window_ = Find()) != nullptr && GetForegroundWindow() == window_; });
    }
    ~FrontApp() {
        if (!pi_.hProcess) return;
        // Ended outright: closing its window would wait for a window
        // manager that the test display does not have.
        TerminateProcess(pi_.hProcess, 0);
        WaitForSingleObject(pi_.hProcess, 5000);
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
    }
    FrontApp(const FrontApp&) = delete;
    FrontApp& operator=(const FrontApp&) = delete;

    HWND Window() const { return window_; }
    const std::wstring& DosPath() const { return path_; }
    std::wstring DevicePath() const { return ToDevicePath(path_); }
    DWORD ProcessId() const { return pi_.dwProcessId; }

    bool InFront() const {
        HWND front = GetForegroundWindow();
        DWORD pid = 0;
        if (front) GetWindowThreadProcessId(front, &pid);
        return pid == pi_.dwProcessId;
    }
    bool Front() {
        return Request(frontapp::kFront, 0, 0, [&] { return GetForegroundWindow() == window_; });
    }
    bool Place(const Rect4& r) {
        return Request(frontapp::kPlace, MAKEWPARAM(r[0], r[1]), MAKELPARAM(r[2] - r[0], r[3] - r[1]), [&] {
            RECT w{};
            return GetForegroundWindow() == window_ && GetWindowRect(window_, &w) && w.left == r[0] &&
                   w.top == r[1] && w.right == r[2] && w.bottom == r[3];
        });
    }
    // An owned popup of the main window comes to the front.
    bool Dialog(const Rect4& r) {
        return Request(frontapp::kDialog, MAKEWPARAM(r[0], r[1]), MAKELPARAM(r[2] - r[0], r[3] - r[1]), [&] {
            HWND front = GetForegroundWindow();
            return front && front != window_ && TopOwner(front) == window_;
        });
    }

private:
    // Posts the request until its effect shows: a foreground request can
    // lose against the focus change of a window that is still settling.
    template <class Pred>
    bool Request(UINT msg, WPARAM wp, LPARAM lp, Pred done) {
        if (!window_) return false;
        DWORD asked = 0;
        bool first = true;
        return PumpWaitFor([&] {
            if (done()) return true;
            if (first || GetTickCount() - asked > 250) {
                PostMessageW(window_, msg, wp, lp);
                asked = GetTickCount();
                first = false;
            }
            return false;
        });
    }
    HWND Find() const {
        std::pair<DWORD, HWND> search{pi_.dwProcessId, nullptr};
        EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
        return search.second;
    }
    static BOOL CALLBACK Visit(HWND w, LPARAM p) {
        auto* search = reinterpret_cast<std::pair<DWORD, HWND>*>(p);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (pid != search->first || GetWindow(w, GW_OWNER) || wcscmp(cls, frontapp::kClass) != 0) return TRUE;
        search->second = w;
        return FALSE;
    }

    std::wstring path_;
    PROCESS_INFORMATION pi_{};
    HWND window_ = nullptr;
};

