#pragma once
#include <cstring>
#include <memory>
#include <new>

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

template <class T>
ZeroFilledPtr<T> MakeZeroFilled() {
    void* storage = ::operator new(sizeof(T));
    std::memset(storage, 0, sizeof(T));
    try {
        return ZeroFilledPtr<T>(new (storage) T());
    } catch (...) {
        ::operator delete(storage);
        throw;
    }
}
