// Begin's start-up failures that can be brought about for real or through
// the hardware seams: each is told to the host once, End cleans up after it
// without leaving a thread or handle behind, and the engine then starts and
// delivers input events.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "frame/Callbacks.h"
#include "frame/EngineEventSink.h"
#include "frame/ZeroFilled.h"
#include "input/FakeInput.h"
#include "main/OrvMain.h"
#include "padmap/PadMap.h"
#include "support/HelperThread.h"
#include "support/ProcessCounts.h"
#include "support/ScopedSeam.h"
#include "support/WaitFor.h"

namespace {
std::mutex g_statusMutex;
std::vector<std::wstring> g_statuses;
int32_t ORV_CALLBACK RecordStatus(const wchar_t* text) {
    std::lock_guard<std::mutex> g(g_statusMutex);
    g_statuses.push_back(text);
    return 0;
}
std::vector<std::wstring> TakeStatuses() {
    std::lock_guard<std::mutex> g(g_statusMutex);
    std::vector<std::wstring> out;
    out.swap(g_statuses);
    return out;
}

// The engine's side of the button events, from the pump thread.
struct ButtonSink : EngineEventSink {
    std::mutex m;
    std::vector<uint32_t> masks;
    void EngineXYZRot(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void EnginePair(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void EngineSliderTrigger(int32_t, int32_t, int32_t) override {}
    void EnginePov(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void EngineButton(int32_t, uint32_t mask, const uint8_t*, const int32_t*) override {
        std::lock_guard<std::mutex> g(m);
        masks.push_back(mask);
    }
    void Clear() {
        std::lock_guard<std::mutex> g(m);
        masks.clear();
    }
    bool Saw(uint32_t mask) {
        std::lock_guard<std::mutex> g(m);
        for (uint32_t x : masks)
            if (x == mask) return true;
        return false;
    }
};


class BeginFailure : public testing::Test {
protected:
    void SetUp() override {
        TakeStatuses();
        stick = &world.AddController(L"Stick", 0x00110022);
        engine = MakeZeroFilled<OrvMain>(world.System());
        engine->engineSink = &sink;
        // The first start creates what the process keeps for good (window
        // station objects, the timer, the pad section's name).
        ASSERT_TRUE(engine->Begin());
        engine->End();
        TakeStatuses();
        // The test framework's first trace on this thread starts a thread of
        // its own that lives on: started before the count.
        { SCOPED_TRACE("baseline"); }
        // A thread's first wait for messages gives it a message-queue handle
        // that stays until the thread ends; the test's own threads have
        // theirs before the count, whatever the engine makes them wait on.
        GiveQueueHandle();
        PrimeTestThreads();
        threads = ThreadCount();
        handles = OpenHandleCount();
        handleValues = OpenHandleValues();
    }
    virtual void PrimeTestThreads() {}
    static void GiveQueueHandle() {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
    }
    void TearDown() override {
        engine.reset();
    }

    // Back to what the process had before the failed start.
    void ExpectNothingLeft() {
        EXPECT_TRUE(WaitFor([&] { return ThreadCount() <= threads; }))
            << ThreadCount() << " threads, " << threads << " before";
        EXPECT_TRUE(WaitFor([&] { return OpenHandleCount() <= handles; }))
            << OpenHandleCount() << " handles, " << handles << " before; new:" << HandlesNotIn(handleValues);
        EXPECT_EQ(world.directInputRefs, 0);
        EXPECT_EQ(stick->script.refs, 0);
    }

    // A start after the failure: the stick's button 2 reaches the engine.
    void ExpectAWorkingStart(const std::function<bool()>& begin) {
        ASSERT_TRUE(begin());
        EXPECT_TRUE(engine->IsStarted());
        EXPECT_TRUE(TakeStatuses().empty());
        sink.Clear();
        stick->script.state.rgbButtons[1] = 0x80;
        world.now += 15;
        EXPECT_TRUE(WaitFor([&] { return sink.Saw(0x2); }));
        stick->script.state.rgbButtons[1] = 0;
        engine->End();
        ExpectNothingLeft();
    }

    ScopedSeam<decltype(CallbackRegistry::status)> status{Callbacks().status, &RecordStatus};
    FakeWorld world;
    FakeController* stick = nullptr;
    ButtonSink sink;
    ZeroFilledPtr<OrvMain> engine;
    int threads = 0;
    DWORD handles = 0;
    std::vector<ULONG_PTR> handleValues;
};
}  // namespace

TEST_F(BeginFailure, EachFailureIsToldOnceAndEndLeavesAStartableEngine) {
    HANDLE squatter = nullptr;
    struct Row {
        const char* cause;
        const wchar_t* status;
        std::function<void()> make, undo;
    };
    const Row rows[] = {
        // Another object holds the section's name in this session.
        {"pad section name taken", L"cannot start runtime.",
         [&] { squatter = CreateMutexW(nullptr, FALSE, kPadMapName); },
         [&] {
             CloseHandle(squatter);
             squatter = nullptr;
         }},
        {"DirectInput8Create fails", L"cannot start joystick routine.", [&] { world.createResult = E_FAIL; },
         [&] { world.createResult = DI_OK; }},
        {"no XInput library", L"cannot start joystick routine.", [&] { world.xinputLoads = false; },
         [&] { world.xinputLoads = true; }},
        {"EnumDevices fails after creating the devices", L"cannot start joystick routine.",
         [&] { world.enumResult = DIERR_GENERIC; }, [&] { world.enumResult = DI_OK; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cause);
        r.make();
        EXPECT_FALSE(engine->Begin());
        EXPECT_FALSE(engine->IsStarted());
        EXPECT_EQ(TakeStatuses(), std::vector<std::wstring>{r.status});
        EXPECT_FALSE(engine->joyInput.IsRunning());
        EXPECT_TRUE(engine->End());
        EXPECT_TRUE(TakeStatuses().empty());
        r.undo();  // the squatting handle is the test's own
        ExpectNothingLeft();
        ExpectAWorkingStart([&] { return engine->Begin(); });
    }
}

TEST_F(BeginFailure, SecondBeginIsToldOnceAndLeavesTheRunningEngineAlone) {
    const int waited = world.waits;
    ASSERT_TRUE(engine->Begin());
    // Counted once the pump has waited: its first wait for messages gives its
    // thread a message-queue handle, which stays until the thread ends.
    ASSERT_TRUE(WaitFor([&] { return world.waits > waited; }));
    int running = ThreadCount();
    DWORD open = OpenHandleCount();
    EXPECT_FALSE(engine->Begin());
    EXPECT_EQ(TakeStatuses(), std::vector<std::wstring>{L"cannot start report thread."});
    EXPECT_TRUE(engine->IsStarted());
    EXPECT_TRUE(engine->joyInput.IsRunning());
    EXPECT_EQ(ThreadCount(), running);
    EXPECT_EQ(OpenHandleCount(), open);
    engine->End();
    ExpectNothingLeft();
    ExpectAWorkingStart([&] { return engine->Begin(); });
}

namespace {
// The host's second thread exists before anything is counted.
class BeginFailureTwoThreads : public BeginFailure {
protected:
    void PrimeTestThreads() override { host.Run(&GiveQueueHandle); }
    HelperThread host;
};
}  // namespace

TEST_F(BeginFailureTwoThreads, EndOnAnotherThreadThenBeginAgainDeliversEvents) {
    bool begun = false;
    host.Run([&] { begun = engine->Begin(); });
    ASSERT_TRUE(begun);
    engine->End();
    EXPECT_TRUE(TakeStatuses().empty());
    // The pump thread is gone, and the handed-over window with it once its
    // thread has dispatched.
    host.Pump();
    ExpectNothingLeft();
    ExpectAWorkingStart([&] { return engine->Begin(); });
    // Begun here, ended there, begun there again.
    ASSERT_TRUE(engine->Begin());
    host.Run([&] { engine->End(); });
    ExpectAWorkingStart([&] {
        bool ok = false;
        host.Run([&] { ok = engine->Begin(); });
        return ok;
    });
}
