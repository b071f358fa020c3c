#pragma once
#include <cstring>
#include <memory>
#include <new>
#include <utility>

// The library's two process-wide objects are built on zero-filled storage, so
// members a constructor leaves alone start at zero.
template <class T>
struct ZeroFilledDelete {
    void operator()(T* p) const {
        p->~T();
        ::operator delete(p);
    }
};

template <class T>
using ZeroFilledPtr = std::unique_ptr<T, ZeroFilledDelete<T>>;

template <class T, class... Args>
ZeroFilledPtr<T> MakeZeroFilled(Args&&... args) {
    void* storage = ::operator new(sizeof(T));
    std::memset(storage, 0, sizeof(T));
    try {
        return ZeroFilledPtr<T>(new (storage) T(std::forward<Args>(args)...));
    } catch (...) {
        ::operator delete(storage);
        throw;
    }
}
