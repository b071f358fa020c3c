// How soon the shipped engine sees a virtual controller's button at the
// default 15 ms poll period: with the controller announcing its changes the
// press reaches the engine's virtual pad within a few milliseconds wherever
// it falls between two grid polls; with the announcement switched off
// (ORVANE_VJOY_NO_NOTIFY=1) it still arrives, on the grid.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "VJoyDriver.h"
#include "padmap/PadMap.h"
#include "support/OrvaneHost.h"
#include "support/WaitFor.h"

namespace {
constexpr int kButton = 1;  // no function takes it: it passes to pad 0
constexpr uint32_t kButtonBit = 1u << (kButton - 1);
constexpr int kPresses = 21;  // presses and releases per round
constexpr DWORD kArrivalTimeoutMs = 2000;

double NowMs() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

class HostNotify : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        const bool notify = GetParam();
        // The virtual controller's DLL reads it when the engine opens it.
        if (notify)
            SetEnvironmentVariableW(L"ORVANE_VJOY_NO_NOTIFY", nullptr);
        else
            ASSERT_TRUE(SetEnvironmentVariableW(L"ORVANE_VJOY_NO_NOTIFY", L"1"));
        ASSERT_TRUE(driver.Open());
        ASSERT_TRUE(driver.SetDeviceCount(1));
        ASSERT_TRUE(driver.Centre(0));
        host = std::make_unique<OrvaneHost>();
        ASSERT_TRUE(host->Complete());
        ASSERT_TRUE(host->API_BeginOrv());
        ASSERT_GE(host->API_AddProfile(L"notify", L"main", 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
        ASSERT_GE(host->API_AddPage(L"notify", L"main", 0, 0, 0, 0, 0, 0, 0), 0);
        ASSERT_TRUE(host->API_SetProfile(L"notify"));
        mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, kPadMapName);
        ASSERT_TRUE(mapping);
        pads = static_cast<const volatile PadMap*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(PadMap)));
        ASSERT_TRUE(pads);
        // One press and release first, so the measured ones find everything
        // running.
        ASSERT_TRUE(driver.SetButton(0, kButton, true));
        ASSERT_TRUE(WaitFor([&] { return Held(); }));
        ASSERT_TRUE(driver.SetButton(0, kButton, false));
        ASSERT_TRUE(WaitFor([&] { return !Held(); }));
    }
    void TearDown() override {
        if (pads) UnmapViewOfFile(const_cast<PadMap*>(pads));
        if (mapping) CloseHandle(mapping);
        if (host && host->API_EndOrv) host->API_EndOrv();
        host.reset();
        SetEnvironmentVariableW(L"ORVANE_VJOY_NO_NOTIFY", nullptr);
    }
    bool Held() const { return (pads->slots[0].buttons & kButtonBit) != 0; }

    // Presses and releases at random phases of the grid; per change, the
    // milliseconds from the driver's write to the pad's button bit, or a
    // negative value for one that never arrived.
    std::vector<double> Round(std::mt19937& random) {
        std::vector<double> latencies;
        std::uniform_int_distribution<int> phase(0, 14);
        for (int i = 0; i < kPresses; ++i) {
            const bool down = i % 2 == 0;
            Sleep(static_cast<DWORD>(phase(random)));
            const double written = NowMs();
            EXPECT_TRUE(driver.SetButton(0, kButton, down));
            double arrived = -1;
            while (NowMs() - written < kArrivalTimeoutMs) {
                if (Held() == down) {
                    arrived = NowMs();
                    break;
                }
                YieldProcessor();
            }
            latencies.push_back(arrived < 0 ? -1 : arrived - written);
            if (arrived < 0) break;
        }
        return latencies;
    }
    static double Median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

    VJoyDriver driver;
    std::unique_ptr<OrvaneHost> host;
    HANDLE mapping = nullptr;
    const volatile PadMap* pads = nullptr;
};
}  // namespace

TEST_P(HostNotify, AtTheDefaultPeriodAPressArrivesSoonOnlyWhenTheControllerAnnouncesIt) {
    const bool notify = GetParam();
    std::mt19937 random(20261225);
    // A loaded machine may delay a round; with the announcement the best of
    // three counts.
    double best = 1e9;
    for (int round = 0; round < (notify ? 3 : 1); ++round) {
        const std::vector<double> latencies = Round(random);
        ASSERT_EQ(latencies.size(), size_t(kPresses));
        for (double l : latencies) ASSERT_GE(l, 0) << "a change never reached the pad";
        best = std::min(best, Median(latencies));
        if (notify && best < 5) break;
    }
    RecordProperty("median_ms", std::to_string(best));
    if (notify) {
        // Half a grid step on average without the announcement.
        EXPECT_LT(best, 5) << "median ms from write to pad";
    } else {
        // On the grid, a change waits for the next poll: 7.5 ms at the
        // median. Far below that, something else polled.
        EXPECT_GT(best, 2) << "median ms from write to pad";
    }
}

INSTANTIATE_TEST_SUITE_P(Notification, HostNotify, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Announced" : "SwitchedOff";
                         });
