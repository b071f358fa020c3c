#pragma once
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>

// A text record other processes read while it grows: every line goes out
// with its own write, stamped with the milliseconds since the program began,
// or since the tick count in ORVANE_RECORD_EPOCH when the starter set it (so
// that several programs' records share one clock).
class RecordFile {
public:
    explicit RecordFile(const wchar_t* path)
        : file_(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)),
          start_(Epoch()) {}
    ~RecordFile() {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
    DWORD Elapsed() const { return GetTickCount() - start_; }
    // A tick count of the system's (a message's time) on the record's clock.
    DWORD Since(DWORD tick) const { return tick - start_; }
    // The performance counter, one clock for every process of the machine:
    // latency measurements stamp both ends of a path with it.
    static long long Counter() {
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        return t.QuadPart;
    }

    void Line(const char* format, ...) {
        if (!IsOpen()) return;
        char text[512];
        int n = snprintf(text, sizeof text, "%lu ", static_cast<unsigned long>(Elapsed()));
        va_list args;
        va_start(args, format);
        int m = vsnprintf(text + n, sizeof text - n - 2, format, args);
        va_end(args);
        if (m < 0) return;
        int length = n + (m < int(sizeof text) - n - 2 ? m : int(sizeof text) - n - 3);
        text[length++] = '\n';
        DWORD written = 0;
        WriteFile(file_, text, static_cast<DWORD>(length), &written, nullptr);
    }

private:
    static DWORD Epoch() {
        wchar_t text[16];
        DWORD n = GetEnvironmentVariableW(L"ORVANE_RECORD_EPOCH", text, 16);
        if (n == 0 || n >= 16) return GetTickCount();
        return static_cast<DWORD>(wcstoul(text, nullptr, 10));
    }

    HANDLE file_;
    DWORD start_;
};
