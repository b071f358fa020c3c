#pragma once
#include <windows.h>

// Sole owner of a kernel handle. INVALID_HANDLE_VALUE is stored as null so
// one test tells whether there is something to close.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE h) : handle_(Safe(h)) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    HANDLE Release() {
        HANDLE h = handle_;
        handle_ = nullptr;
        return h;
    }
    void Reset(HANDLE h = nullptr) {
        if (handle_) CloseHandle(handle_);
        handle_ = Safe(h);
    }

private:
    static HANDLE Safe(HANDLE h) { return h == INVALID_HANDLE_VALUE ? nullptr : h; }
    HANDLE handle_ = nullptr;
};
