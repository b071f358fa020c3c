#pragma once
// Puts a recorder in the shell seam for a test's lifetime: every program
// start is recorded, none reaches the shell. Whether a file exists is still
// asked of the real PathFileExistsW.
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "support/ScopedSeam.h"
#include "watch/ShellApi.h"

struct ShellCall {
    HWND owner;
    std::wstring verb;
    std::wstring file;
    bool noParameters;
    bool noDirectory;
    INT show;
};

class ShellRecorder {
public:
    ShellRecorder() { Calls().clear(); }
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;

    std::vector<ShellCall> Taken() {
        std::lock_guard<std::mutex> g(Mutex());
        return Calls();
    }
    std::vector<std::wstring> Files() {
        std::vector<std::wstring> files;
        for (const ShellCall& c : Taken()) files.push_back(c.file);
        return files;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<ShellCall>& Calls() {
        static std::vector<ShellCall> calls;
        return calls;
    }
    static HINSTANCE WINAPI Record(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                   INT show) {
        std::lock_guard<std::mutex> g(Mutex());
        Calls().push_back({owner, verb ? verb : L"(null)", file ? file : L"(null)", parameters == nullptr,
                           directory == nullptr, show});
        return reinterpret_cast<HINSTANCE>(42);
    }
    ScopedSeam<decltype(ShellApi::shellExecute)> execute_{Shell().shellExecute, &Record};
};
