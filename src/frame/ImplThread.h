#pragma once
#include <stdexcept>
#include <type_traits>

#include "frame/BaseThread.h"

// Binds a BaseThread to an owner: OnEvent calls owner->OnThreadEvent(),
// OnPeriod calls owner->OnThreadPeriod(), OnNotify calls
// owner->OnThreadNotify(value) where the owner has it. An owner with
// ThreadWaitMs() chooses each wait's length (BaseThread::NextWaitMs).
template <class T>
class ImplThread : public BaseThread {
public:
    explicit ImplThread(T* owner) : owner_(Checked(owner)) {}
    // Stop here, while the handlers still reach the owner's routines.
    ~ImplThread() override { Stop(kNoTimeout); }

protected:
    void OnEvent() override { owner_->OnThreadEvent(); }
    void OnPeriod() override { owner_->OnThreadPeriod(); }
    void OnNotify(uint32_t value) override {
        if constexpr (HasNotify<T>::value) owner_->OnThreadNotify(value);
    }
    uint32_t NextWaitMs() override {
        if constexpr (HasWaitMs<T>::value) return owner_->ThreadWaitMs();
        else return PeriodMs();
    }

private:
    template <class U, class = void>
    struct HasNotify : std::false_type {};
    template <class U>
    struct HasNotify<U, std::void_t<decltype(std::declval<U&>().OnThreadNotify(0u))>>
        : std::true_type {};

    template <class U, class = void>
    struct HasWaitMs : std::false_type {};
    template <class U>
    struct HasWaitMs<U, std::void_t<decltype(std::declval<U&>().ThreadWaitMs())>> : std::true_type {};

    static T* Checked(T* owner) {
        if (!owner) throw std::invalid_argument("ImplThread, null pointer");
        return owner;
    }
    T* owner_;
};
