#pragma once
#include <cstdint>

// Where OrvMain routes the joystick input's events: the host report queue
// (all arguments, in preview) and the mapping engine (the values it uses,
// while it runs). OrvMain holds one pointer to each; null means that
// component is not there and the event goes nowhere on that road.
class ReportEventSink {
public:
    virtual void PostXYZRot(int32_t reserved, int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx,
                            int32_t ry, int32_t rz, int32_t avgX, int32_t avgY, int32_t avgZ, int32_t avgRx,
                            int32_t avgRy, int32_t avgRz) = 0;
    virtual void PostPair(int32_t reserved, int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          int32_t angle0, int32_t speed0, int32_t length0, int32_t angle1, int32_t speed1,
                          int32_t length1) = 0;
    virtual void PostSliderTrigger(int32_t reserved, int32_t joyId, int32_t slider0, int32_t slider1,
                                   int32_t average0, int32_t average1) = 0;
    virtual void PostPov(int32_t reserved, int32_t joyId, int32_t dir0, int32_t dir1, int32_t dir2, int32_t dir3,
                         int32_t press0, int32_t press1, int32_t press2, int32_t press3) = 0;
    // The two arrays are valid only during the call: the queue copies them.
    virtual void PostButton(int32_t reserved, int32_t joyId, uint32_t heldMask, const uint8_t* states,
                            const int32_t* presses) = 0;

protected:
    ~ReportEventSink() = default;
};

class EngineEventSink {
public:
    virtual void EngineXYZRot(int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry,
                              int32_t rz) = 0;
    virtual void EnginePair(int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t angle0,
                            int32_t length0, int32_t angle1, int32_t length1) = 0;
    virtual void EngineSliderTrigger(int32_t joyId, int32_t slider0, int32_t slider1) = 0;
    virtual void EnginePov(int32_t joyId, int32_t dir0, int32_t dir1, int32_t dir2, int32_t dir3, int32_t press0,
                           int32_t press1, int32_t press2, int32_t press3) = 0;
    virtual void EngineButton(int32_t joyId, uint32_t heldMask, const uint8_t* states, const int32_t* presses) = 0;

protected:
    ~EngineEventSink() = default;
};
