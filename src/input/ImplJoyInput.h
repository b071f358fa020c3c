#pragma once
#include <stdexcept>

#include "input/BaseJoyInput.h"

// Binds the joystick input to an owner: the five input events and the
// device-change notice pass to the owner's routines of the same names,
// arguments unchanged; after every pass of the pump, the owner's OnPumpPass
// runs on the pump thread (its cheap per-pass looks, without any lock).
template <class T>
class ImplJoyInput : public BaseJoyInput {
public:
    explicit ImplJoyInput(T* owner, const JoySystem& system = JoySystem::Default())
        : BaseJoyInput(system), owner_(Checked(owner)) {}
    // Stop here, while the events still reach the owner.
    ~ImplJoyInput() override { Stop(); }

    void OnXYZRot(int32_t reserved, int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry,
                  int32_t rz, int32_t avgX, int32_t avgY, int32_t avgZ, int32_t avgRx, int32_t avgRy,
                  int32_t avgRz) override {
        owner_->OnXYZRot(reserved, joyId, x, y, z, rx, ry, rz, avgX, avgY, avgZ, avgRx, avgRy, avgRz);
    }
    void OnPair(int32_t reserved, int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t angle0,
                int32_t speed0, int32_t length0, int32_t angle1, int32_t speed1, int32_t length1) override {
        owner_->OnPair(reserved, joyId, x0, y0, x1, y1, angle0, speed0, length0, angle1, speed1, length1);
    }
    void OnSliderTrigger(int32_t reserved, int32_t joyId, int32_t slider0, int32_t slider1, int32_t average0,
                         int32_t average1) override {
        owner_->OnSliderTrigger(reserved, joyId, slider0, slider1, average0, average1);
    }
    void OnPov(int32_t reserved, int32_t joyId, int32_t dir0, int32_t dir1, int32_t dir2, int32_t dir3,
               int32_t press0, int32_t press1, int32_t press2, int32_t press3) override {
        owner_->OnPov(reserved, joyId, dir0, dir1, dir2, dir3, press0, press1, press2, press3);
    }
    void OnButton(int32_t reserved, int32_t joyId, uint32_t heldMask, const uint8_t* states,
                  const int32_t* presses) override {
        owner_->OnButton(reserved, joyId, heldMask, states, presses);
    }
    void OnDeviceChange(WPARAM wParam, LPARAM lParam) override { owner_->OnDeviceChange(wParam, lParam); }
    void Tick() override {
        BaseJoyInput::Tick();
        owner_->OnPumpPass();
    }

private:
    static T* Checked(T* owner) {
        if (!owner) throw std::invalid_argument("ImplJoyInput, null pointer");
        return owner;
    }
    T* owner_;
};
