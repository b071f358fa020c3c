// Callback registration and the trampolines that call the host's functions.
#include "frame/Callbacks.h"
#include "main/ExportCall.h"
#include "orvane/OrvaneRun.h"

namespace {
template <class Fn, class... Args>
int32_t CallIfSet(const std::atomic<Fn>& slot, Args... args) {
    Fn fn = slot.load(std::memory_order_relaxed);
    return fn ? fn(args...) : 0;
}
}  // namespace

extern "C" {

void SetCBOnReport(OrvOnReport fn) {
    const ExportCall call(__func__);
    Callbacks().report = fn;
}
void SetCBOnStatus(OrvOnStatus fn) {
    const ExportCall call(__func__);
    Callbacks().status = fn;
}
void SetCBOnDeviceChange(OrvOnDeviceChange fn) {
    const ExportCall call(__func__);
    Callbacks().deviceChange = fn;
}
void SetCBOnProfilePage(OrvOnProfilePage fn) {
    const ExportCall call(__func__);
    Callbacks().profilePage = fn;
}
void SetCBOnXYZRot(OrvOnXYZRot fn) {
    const ExportCall call(__func__);
    Callbacks().xyzRot = fn;
}
void SetCBOnPair(OrvOnPair fn) {
    const ExportCall call(__func__);
    Callbacks().pair = fn;
}
void SetCBOnSliderTrigger(OrvOnSliderTrigger fn) {
    const ExportCall call(__func__);
    Callbacks().sliderTrigger = fn;
}
void SetCBOnPov(OrvOnPov fn) {
    const ExportCall call(__func__);
    Callbacks().pov = fn;
}
void SetCBOnButton(OrvOnButton fn) {
    const ExportCall call(__func__);
    Callbacks().button = fn;
}
void SetCBOnAction(OrvOnAction fn) {
    const ExportCall call(__func__);
    Callbacks().action = fn;
}
void SetCBOnLaunch(OrvOnLaunch fn) {
    const ExportCall call(__func__);
    Callbacks().launch = fn;
}

int32_t OnReport(int32_t value) {
    const ExportCall call(__func__);
    return CallIfSet(Callbacks().report, value);
}
int32_t OnStatus(const wchar_t* text) {
    const ExportCall call(__func__);
    return CallIfSet(Callbacks().status, text);
}
int32_t OnDeviceChange(void) {
    const ExportCall call(__func__);
    return CallIfSet(Callbacks().deviceChange);
}
int32_t OnProfilePage(const wchar_t* profile, const wchar_t* second, const wchar_t* third) {
    const ExportCall call(__func__);
    return CallIfSet(Callbacks().profilePage, profile, second, third);
}
int32_t OnXYZRot(int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry, int32_t rz,
                 int32_t avgX, int32_t avgY, int32_t avgZ, int32_t avgRx, int32_t avgRy, int32_t avgRz) {
    const ExportCall call(__func__);
    return CallIfSet(Callbacks().xyzRot, joyId, x, y, z, rx, ry, rz, avgX, avgY, avgZ, avgRx, avgRy, avgRz);
}
int32_t OnPair(int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t angle0, int32_t speed0,
               int32_t length0, int32_t angle1, int32_t speed1, int32_t length1) {
    const ExportCall call(__func__);
    return CallIfSet(Callbacks().pair, joyId, x0, y0, x1, y1, angle0, speed0, length0, angle1, speed1, length1);
}
int32_t OnSliderTrigger(int32_t joyId, int32_t slider0, int32_t slider1, int32_t average0, int32_t average1) {
    const ExportCall call(__func__);
    return CallIfSet(Callbacks().sliderTrigger, joyId, slider0, slider1, average0, average1);
}
int32_t OnPov(int32_t joyId, int32_t dir0, int32_t dir1, int32_t dir2, int32_t dir3, int32_t press0,
              int32_t press1, int32_t press2, int32_t press3) {
    const ExportCall call(__func__);
    return CallIfSet(Callbacks().pov, joyId, dir0, dir1, dir2, dir3, press0, press1, press2, press3);
}
int32_t OnButton(int32_t joyId, uint32_t heldMask, const uint8_t* states, const int32_t* presses) {
    const ExportCall call(__func__);
    return CallIfSet(Callbacks().button, joyId, heldMask, states, presses);
}
int32_t OnAction(const wchar_t* profile, const wchar_t* page, const uint8_t* keys, int32_t keyCount,
                 int32_t speedX, int32_t speedY, int32_t hWheel, int32_t vWheel, int32_t absX, int32_t absY,
                 const uint8_t* buttons, int32_t buttonCount) {
    const ExportCall call(__func__);
    return CallIfSet(Callbacks().action, profile, page, keys, keyCount, speedX, speedY, hWheel, vWheel, absX,
                     absY, buttons, buttonCount);
}
int32_t OnLaunch(const wchar_t* profile, const wchar_t* page, const wchar_t* program) {
    const ExportCall call(__func__);
    return CallIfSet(Callbacks().launch, profile, page, program);
}

}  // extern "C"
