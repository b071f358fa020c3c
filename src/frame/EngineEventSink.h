#pragma once
#include <cstdint>

// The mapping engine's entries for the input events, with the values it
// uses: OrvMain passes each event here while the engine runs. OrvMain holds
// a pointer to it, null while no engine is there.
class EngineEventSink {
public:
    virtual void EngineXYZRot(int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry,
                              int32_t rz) = 0;
    virtual void EnginePair(int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t angle0,
                            int32_t length0, int32_t angle1, int32_t length1) = 0;
    virtual void EngineSliderTrigger(int32_t joyId, int32_t slider0, int32_t slider1) = 0;
    virtual void EnginePov(int32_t joyId, int32_t dir0, int32_t dir1, int32_t dir2, int32_t dir3, int32_t press0,
                           int32_t press1, int32_t press2, int32_t press3) = 0;
    // The two arrays are valid only during the call.
    virtual void EngineButton(int32_t joyId, uint32_t heldMask, const uint8_t* states, const int32_t* presses) = 0;

protected:
    ~EngineEventSink() = default;
};
