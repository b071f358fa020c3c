// The tick allocates nothing once its queue is built: every allocation of
// this test program is counted while ticks run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "output/OrvKeyMse.h"
#include "support/CountingNew.h"

namespace {

class QuietSystem final : public OutputSystem {
public:
    uint32_t now = 0;
    UINT sent = 0;
    uint32_t Now() override { return now; }
    UINT Send(UINT count, INPUT*, int) override { return sent += count, count; }
    BOOL CursorPos(POINT* p) override { return p->x = 10, p->y = 10, TRUE; }
    int Metric(int) override { return 1024; }
    LPARAM ExtraInfo() override { return 0; }
};

class CountReports final : public OutputReportTarget {
public:
    int reports = 0;
    void ReportOutput(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                      const uint8_t*, int32_t) override {
        ++reports;
    }
};
}  // namespace


TEST(OutputAllocation, TicksAllocateNothing) {
    struct Row { const char* name; bool preview; };
    const Row rows[] = {{"injecting", false}, {"previewing", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QuietSystem system;
        CountReports reports;
        OrvKeyMse out(&reports, system);
        out.SetPreview(row.preview);
        out.SetWindowRect(0, 0, 640, 480);
        static char owners[64];
        for (int i = 0; i < 64; ++i) {
            const uint8_t keys[4] = {static_cast<uint8_t>('A' + i % 26), VK_SHIFT, 0, 0};
            const bool buttons[5] = {i % 2 == 0, false, true, false, false};
            if (i % 2) {
                out.PlayKeys(&owners[i], keys, i % 3 == 0, i % 3 == 1, false, -1, 40, 30);
            } else {
                out.PlayMouse(&owners[i], 3000, -2000, buttons, i % 8 ? -1 : 5, -1, 0, 700,
                              i % 3 == 0, false, false, i % 3 == 2 ? 300 : -1, i % 4 == 0,
                              i % 8 == 0, 40, 30);
            }
        }
        g_allocations = 0;
        g_counting = true;
        for (int t = 0; t < 400; ++t) {
            system.now += 5;
            if (t == 100) {
                // Refreshes and stops on the way, without new actions.
                for (int i = 0; i < 64; i += 5) out.StopAction(&owners[i], i % 10 == 0);
            }
            out.Tick();
            out.Reporter().SendReport();
        }
        g_counting = false;
        EXPECT_EQ(g_allocations.load(), 0);
        // The ticks did work: input went out, or reports did in preview.
        if (row.preview) EXPECT_GT(reports.reports, 0);
        else EXPECT_GT(system.sent, 0u);
    }
}
