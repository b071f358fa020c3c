#pragma once
#include <windows.h>

#include <cstdint>

// The system calls of the output: the millisecond clock and the input
// injection with what it reads back. The default is the real system; tests
// substitute a clock they advance and a sink that records every INPUT.
class OutputSystem {
public:
    virtual uint32_t Now() = 0;                                    // timeGetTime
    virtual UINT Send(UINT count, INPUT* inputs, int size) = 0;    // SendInput
    virtual BOOL CursorPos(POINT* point) = 0;                      // GetCursorPos
    virtual int Metric(int index) = 0;                             // GetSystemMetrics
    virtual LPARAM ExtraInfo() = 0;                                // GetMessageExtraInfo

protected:
    ~OutputSystem() = default;
};

OutputSystem& RealOutputSystem();
