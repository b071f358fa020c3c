#include "log/BaseLog.h"

#include <cstdio>
#include <cwchar>
#include <vector>

namespace {
constexpr size_t kMaxChars = BaseLog::kBufferChars - 1;
constexpr wchar_t kByteOrderMark = 0xFEFF;
constexpr wchar_t kReplacement = 0xFFFD;

// Printf rules for wide strings with positional arguments; a longer result
// is cut to `size - 1` characters.
void FormatCut(wchar_t* out, size_t size, const wchar_t* format, va_list args) {
    va_list counting;
    va_copy(counting, args);
    int needed = _vscwprintf_p(format, counting);
    va_end(counting);
    out[0] = 0;
    if (needed < 0) return;
    if (static_cast<size_t>(needed) < size) {
        _vswprintf_p(out, size, format, args);
        return;
    }
    std::vector<wchar_t> whole(static_cast<size_t>(needed) + 1);
    _vswprintf_p(whole.data(), whole.size(), format, args);
    wmemcpy(out, whole.data(), size - 1);
    out[size - 1] = 0;
}

bool IsHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
}  // namespace

BaseLog::BaseLog() : thread_(this) {
    message_[0] = 0;
    line_[0] = 0;
    pending_.reserve(kBufferChars);
}

BaseLog::~BaseLog() { Close(); }

bool BaseLog::OpenFile(const std::wstring& path) {
    LockGuard guard(lock_);
    file_.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) return false;
    DWORD written = 0;
    fileFailed_ = !WriteFile(file_.Get(), &kByteOrderMark, sizeof kByteOrderMark, &written, nullptr) ||
                  written != sizeof kByteOrderMark;
    return true;
}

bool BaseLog::Open(const std::wstring& path) {
    if (!OpenFile(path)) return false;
    if (thread_.Start(kPeriodMs)) return true;
    LockGuard guard(lock_);
    file_.Reset();
    return false;
}

void BaseLog::Log(const wchar_t* text) { Write(text); }

void BaseLog::Write(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    WriteV(format, args);
    va_end(args);
}

void BaseLog::WriteV(const wchar_t* format, va_list args) {
    if (!format) return;
    LockGuard guard(lock_);
    FormatCut(message_, kBufferChars, format, args);

    SYSTEMTIME t;
    GetLocalTime(&t);
    wchar_t stamp[32];
    swprintf(stamp, 32, L"%04u%02u%02u%02u%02u%02u%03u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond, t.wMilliseconds);

    int n = _snwprintf(line_, kMaxChars, L"%d: %s %s", static_cast<int>(counter_), stamp, message_);
    if (n < 0 || static_cast<size_t>(n) >= kMaxChars) line_[kMaxChars] = 0;
    pending_ += line_;
    ++counter_;
    if (thread_.IsRunning()) thread_.Wake();
}

uint32_t BaseLog::ThreadWaitMs() {
    LockGuard guard(lock_);
    return pending_.empty() ? BaseThread::kNoTimeout : kPeriodMs;
}

void BaseLog::Flush() {
    LockGuard guard(lock_);
    if (!file_ || pending_.empty()) return;
    if (!fileFailed_) {
        // Surrogate pairs go out as they are; a lone surrogate becomes U+FFFD
        // so one bad character cannot end the log.
        encoded_.assign(pending_);
        for (size_t i = 0; i < encoded_.size(); ++i) {
            wchar_t c = encoded_[i];
            if (IsHigh(c) && i + 1 < encoded_.size() && IsLow(encoded_[i + 1])) {
                ++i;
            } else if (IsHigh(c) || IsLow(c)) {
                encoded_[i] = kReplacement;
            }
        }
        encoded_ += L'\n';
        DWORD bytes = static_cast<DWORD>(encoded_.size() * sizeof(wchar_t));
        DWORD written = 0;
        if (!WriteFile(file_.Get(), encoded_.data(), bytes, &written, nullptr) || written != bytes) {
            fileFailed_ = true;
        }
    }
    pending_.clear();
}

void BaseLog::Close() {
    thread_.Stop(BaseThread::kNoTimeout);
    LockGuard guard(lock_);
    file_.Reset();
    fileFailed_ = false;
    pending_.clear();
    counter_ = 1;
}
