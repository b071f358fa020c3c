#pragma once
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <string>

#include "frame/ImplThread.h"
#include "frame/UniqueHandle.h"

// Numbered, time-stamped lines in a UTF-16LE file. Write only formats into
// memory; every line wakes the log thread, which writes the pending text and
// then sleeps, every 100 ms while text is left pending, else until a line.
class BaseLog {
public:
    static constexpr uint32_t kPeriodMs = 100;
    static constexpr size_t kBufferChars = 8192;  // texts are cut to one less

    BaseLog();
    virtual ~BaseLog();
    BaseLog(const BaseLog&) = delete;
    BaseLog& operator=(const BaseLog&) = delete;

    // Creates the file afresh and starts the log thread.
    bool Open(const std::wstring& path);
    // Creates the file afresh (byte-order mark only) without the thread.
    bool OpenFile(const std::wstring& path);
    virtual void Log(const wchar_t* text);
    void Write(const wchar_t* format, ...);
    void WriteV(const wchar_t* format, va_list args);
    // Writes the pending lines, then one line feed.
    virtual void Flush();
    // Lines still pending are dropped; numbering starts at 1 again.
    void Close();

private:
    friend class ImplThread<BaseLog>;
    void OnThreadEvent() { Flush(); }
    void OnThreadPeriod() { Flush(); }
    uint32_t ThreadWaitMs();

    uint32_t counter_ = 1;
    wchar_t message_[kBufferChars];
    wchar_t line_[kBufferChars];
    BaseLocker lock_;  // guards everything below and the two buffers
    ImplThread<BaseLog> thread_;
    UniqueHandle file_;
    bool fileFailed_ = false;  // a write failed: later flushes write nothing
    std::wstring pending_;
    std::wstring encoded_;  // flush scratch, reused
};
