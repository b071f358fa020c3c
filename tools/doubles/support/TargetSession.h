#pragma once
// The target window program run for one test: started, in front, and its
// record read back. Tests of keys and mouse arriving from the engine use the
// same session.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/HostWindow.h"
#include "support/RecordLines.h"
#include "support/WaitFor.h"

class TargetSession {
public:
    TargetSession() = default;
    ~TargetSession() { Close(); }
    TargetSession(const TargetSession&) = delete;
    TargetSession& operator=(const TargetSession&) = delete;

    // Starts the target window program (target_window.exe, or a copy of it
    // under another name in the same folder) and waits until its window is
    // in front; false when either does not happen.
    bool Start(int seconds = 60, const std::wstring& program = L"target_window.exe") {
        path_ = TempRecordPath(L"target");
        if (!process_.Start(L"\"" + ExeFolder() + program + L"\" \"" + path_ + L"\" --seconds " +
                            std::to_wstring(seconds)))
            return false;
        if (!WaitFor([&] { return Find("ready") != nullptr; })) return false;
        RecordLine ready = *Find("ready");
        window_ = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(ready.Number("hwnd", 16)));
        std::string client = ready.Value("client");
        if (sscanf(client.c_str(), "%ld,%ld,%ld,%ld", &client_.left, &client_.top, &client_.right,
                   &client_.bottom) != 4)
            return false;
        return IsWindow(window_) && WaitFor([&] { return GetForegroundWindow() == window_; });
    }
    // Closes the window; prints the record first when `dump` is set.
    void Close(bool dump = false) {
        if (window_ && IsWindow(window_)) PostMessageW(window_, WM_CLOSE, 0, 0);
        process_.Wait(5000);
        process_.Kill();
        if (dump)
            for (const RecordLine& l : ReadRecord(path_)) printf("  target: %lu %s\n", l.ms, l.text.c_str());
        if (!path_.empty()) DeleteFileW(path_.c_str());
        path_.clear();
        window_ = nullptr;
    }

    // Brings the window back to the front from this process.
    bool Front() { return BringToFront(window_); }

    HWND Window() const { return window_; }
    DWORD ProcessId() const { return process_.Id(); }
    const std::wstring& RecordPath() const { return path_; }
    // The client area in screen coordinates.
    const RECT& Client() const { return client_; }
    std::vector<RecordLine> Lines() const { return ReadRecord(path_); }
    size_t LineCount() const { return Lines().size(); }

    // The first line of that word, or null; valid until the next read.
    const RecordLine* Find(const std::string& word) {
        lines_ = Lines();
        for (const RecordLine& l : lines_)
            if (l.word == word) return &l;
        return nullptr;
    }
    // Whether a line of that word after the first `from` lines matches.
    template <class Pred>
    bool Has(const std::string& word, Pred pred, size_t from = 0) {
        lines_ = Lines();
        for (size_t i = from; i < lines_.size(); ++i)
            if (lines_[i].word == word && pred(lines_[i])) return true;
        return false;
    }
    // A key line ("keydown" or "keyup") for that virtual key after `from`.
    bool HasKey(const char* word, long vk, size_t from = 0) {
        return Has(word, [&](const RecordLine& l) { return l.Number("vk", 16) == vk; }, from);
    }

private:
    ChildProcess process_;
    std::wstring path_;
    HWND window_ = nullptr;
    RECT client_{};
    std::vector<RecordLine> lines_;
};
