#pragma once
#include <atomic>

#include "frame/Callbacks.h"

// Sets one seam (a field of Sound(), Shell() or Callbacks(), or a whole
// table) for a scope and puts back what it held, however the scope ends: a
// failing assertion cannot leave the rest of the binary patched.
//
//   ScopedSeam sound(Sound().playSound, &RecordPlay);
//   ScopedSeam status(Callbacks().status, &RecordStatus);
template <class T>
struct SeamValue {
    using type = T;
};
template <class T>
struct SeamValue<std::atomic<T>> {
    using type = T;
};

template <class T>
class ScopedSeam {
public:
    using Value = typename SeamValue<T>::type;
    ScopedSeam(T& slot, Value value) : slot_(slot), saved_(slot) { slot_ = value; }
    ~ScopedSeam() { slot_ = saved_; }
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

private:
    T& slot_;
    const Value saved_;
};

// Puts every host callback back as it was when the scope began: for a test
// that registers several and clears or swaps some of them as it goes.
class ScopedCallbacks {
public:
    ScopedCallbacks() { Copy(Callbacks(), saved_); }
    ~ScopedCallbacks() { Copy(saved_, Callbacks()); }
    ScopedCallbacks(const ScopedCallbacks&) = delete;
    ScopedCallbacks& operator=(const ScopedCallbacks&) = delete;

private:
    static void Copy(const CallbackRegistry& from, CallbackRegistry& to) {
        to.report = from.report.load();
        to.status = from.status.load();
        to.deviceChange = from.deviceChange.load();
        to.profilePage = from.profilePage.load();
        to.xyzRot = from.xyzRot.load();
        to.pair = from.pair.load();
        to.sliderTrigger = from.sliderTrigger.load();
        to.pov = from.pov.load();
        to.button = from.button.load();
        to.action = from.action.load();
        to.launch = from.launch.load();
    }
    CallbackRegistry saved_;
};
