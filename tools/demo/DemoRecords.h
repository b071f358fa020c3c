#pragma once
// The demo's helpers: the child programs it starts, the host's own window,
// and reading and printing the records of the target window and the game.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A program the demo starts and ends.
class Child {
public:
    Child() = default;
    ~Child() { Kill(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Start(std::wstring line) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        startTick_ = GetTickCount();
        if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        return true;
    }
    bool Wait(DWORD ms) { return process_ && WaitForSingleObject(process_, ms) == WAIT_OBJECT_0; }
    void Kill() {
        if (!process_) return;
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 5000);
        }
        CloseHandle(process_);
        process_ = nullptr;
    }
    DWORD StartTick() const { return startTick_; }

private:
    HANDLE process_ = nullptr;
    DWORD startTick_ = 0;
};

inline std::wstring TempPath(const wchar_t* stem) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"orvane_demo_" + stem + L"_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
}

struct Line {
    unsigned long ms;
    std::string text;
};

// Complete lines "<ms> <text>" of a record.
inline std::vector<Line> ReadLines(const std::wstring& path) {
    std::vector<Line> lines;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return lines;
    char buffer[1024];
    while (fgets(buffer, sizeof buffer, f)) {
        std::string s = buffer;
        if (s.empty() || s.back() != '\n') break;
        s.pop_back();
        if (!s.empty() && s.back() == '\r') s.pop_back();
        size_t space = s.find(' ');
        if (space == std::string::npos) continue;
        lines.push_back({std::strtoul(s.c_str(), nullptr, 10), s.substr(space + 1)});
    }
    fclose(f);
    return lines;
}

// The target window's handle once its record says it is ready.
inline HWND WaitForRecordWindow(const std::wstring& path) {
    for (int i = 0; i < 1000; ++i) {
        for (const Line& l : ReadLines(path)) {
            size_t at = l.text.find("hwnd=");
            if (l.text.compare(0, 5, "ready") == 0 && at != std::string::npos) {
                HWND w = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::strtoul(l.text.c_str() + at + 5, nullptr, 16)));
                for (int j = 0; j < 500 && GetForegroundWindow() != w; ++j) Sleep(10);
                return w;
            }
        }
        Sleep(10);
    }
    return nullptr;
}

inline std::string KeyName(unsigned vk) {
    wchar_t name[64] = {};
    UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    if (vk >= VK_PRIOR && vk <= VK_DOWN) scan |= 0x100;  // extended keys name the grey block
    if (GetKeyNameTextW(static_cast<LONG>(scan << 16), name, 64) <= 0) return "vk" + std::to_string(vk);
    std::string s;
    for (const wchar_t* p = name; *p; ++p) s += static_cast<char>(*p);
    return s;
}

inline void PumpFor(DWORD ms) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
}

// The host's main window: a small popup the demo brings to the front.
class HostFrontWindow {
public:
    HostFrontWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvaneDemoHost";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, wc.lpszClassName, L"Orvane demo host", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~HostFrontWindow() {
        if (window_) DestroyWindow(window_);
    }
    HostFrontWindow(const HostFrontWindow&) = delete;
    HostFrontWindow& operator=(const HostFrontWindow&) = delete;
    HWND Handle() const { return window_; }
    // Asks again now and then: another program's focus change can win.
    void Front() {
        for (int i = 0; i < 40 && GetForegroundWindow() != window_; ++i) {
            SetForegroundWindow(window_);
            PumpFor(100);
        }
    }

private:
    HWND window_ = nullptr;
};

// One merged timeline on the demo's clock: the controller changes as played,
// key and mouse lines of the target, pad 0 of the game (the pad the sample
// profile drives).
inline void PrintTimeline(const std::vector<Line>& played, const std::vector<Line>& target,
                          const std::vector<Line>& game, DWORD targetOffset, DWORD gameOffset) {
    struct Row {
        unsigned long ms;
        std::string text;
    };
    std::vector<Row> rows;
    for (const Line& l : played) rows.push_back({l.ms, l.text});
    // A run of pointer moves becomes one row: where it started and ended.
    struct Run {
        unsigned long first = 0, last = 0;
        std::string from, to;
        int moves = 0;
    } run;
    auto flush = [&]() {
        if (run.moves == 1) rows.push_back({run.first + targetOffset, "target  mousemove " + run.from});
        if (run.moves > 1)
            rows.push_back({run.first + targetOffset, "target  pointer " + run.from + " -> " + run.to + " (" +
                                                          std::to_string(run.moves) + " moves until " +
                                                          std::to_string(run.last + targetOffset) + " ms)"});
        run = Run{};
    };
    for (const Line& l : target) {
        std::string t = l.text;
        if (t.compare(0, 6, "cursor") == 0) continue;  // the same moves in screen coordinates
        if (t.compare(0, 9, "mousemove") == 0) {
            if (run.moves == 0) {
                run.first = l.ms;
                run.from = t.substr(10);
            }
            run.last = l.ms;
            run.to = t.substr(10);
            ++run.moves;
            continue;
        }
        flush();
        if (t.compare(0, 3, "key") == 0) {
            size_t at = t.find("vk=");
            unsigned vk = at == std::string::npos ? 0 : std::strtoul(t.c_str() + at + 3, nullptr, 16);
            t += "  (" + KeyName(vk) + ")";
        } else if (t.compare(0, 5, "ready") == 0 || t.compare(0, 6, "closed") == 0) {
            continue;
        }
        rows.push_back({l.ms + targetOffset, "target  " + t});
    }
    flush();
    // A game row when the pad's values change; the packet count alone also
    // moves when a field is rewritten with the value it had a moment before.
    std::string lastPad;
    for (const Line& l : game) {
        if (l.text.compare(0, 5, "pad=0") != 0) continue;
        std::string values = l.text;
        size_t packet = values.find("packet=");
        if (packet != std::string::npos) values.erase(packet, values.find(' ', packet) - packet);
        if (values == lastPad) continue;
        lastPad = values;
        rows.push_back({l.ms + gameOffset, "game    " + l.text});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.ms < b.ms; });
    for (const Row& r : rows) wprintf(L"  %6lu  %hs\n", r.ms, r.text.c_str());
}
