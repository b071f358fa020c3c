#include "output/OutputSystem.h"

#include <mmsystem.h>

namespace {
class RealSystem final : public OutputSystem {
public:
    uint32_t Now() override { return timeGetTime(); }
    UINT Send(UINT count, INPUT* inputs, int size) override { return SendInput(count, inputs, size); }
    BOOL CursorPos(POINT* point) override { return GetCursorPos(point); }
    int Metric(int index) override { return GetSystemMetrics(index); }
    LPARAM ExtraInfo() override { return GetMessageExtraInfo(); }
};
}  // namespace

OutputSystem& RealOutputSystem() {
    static RealSystem system;
    return system;
}
