#pragma once
#include <stdexcept>

#include "frame/BaseMsgWindow.h"

// Binds the hidden window to an owner: device-change notices go to
// owner->OnDeviceChange(wParam, lParam), idle passes to owner->Tick().
template <class T>
class ImplMsgWindow : public BaseMsgWindow {
public:
    explicit ImplMsgWindow(T* owner) : owner_(Checked(owner)) {}
    // Tear down while OnIdle still reaches the owner.
    ~ImplMsgWindow() override { Destroy(); }

protected:
    void OnDeviceChange(WPARAM wParam, LPARAM lParam) override { owner_->OnDeviceChange(wParam, lParam); }
    void OnIdle() override { owner_->Tick(); }

private:
    static T* Checked(T* owner) {
        if (!owner) throw std::invalid_argument("impl_msg_window, null pointer");
        return owner;
    }
    T* owner_;
};
