// Events from one thread, engine ticks from another and activation changes
// from a third, against functions that switch pages and press other
// elements: a watchdog fails the test if any of them stops making progress.
#include <atomic>
#include <thread>

#include "EngineHarness.h"
#include "support/WaitFor.h"

using namespace harness;

namespace {

TEST(LockOrderStress, EventsTicksAndActivationInterleaveWithoutAHang) {
    ProfileBuilder build;
    Page& p0 = build.AddPage(L"p0", PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 30 | (60u << 16), 0, 0});
    Page& p1 = build.AddPage(L"p1", PageWords{static_cast<uint32_t>(-1), 0, 0, 0, 30, 0, 0});
    Page& pad2 = build.AddPage(L"pad2", PageWords{2, 0, 0, 0, 0, 0, 0});
    // Button 1 switches to page 1 while held, button 2 presses button 3.
    build.AddKeys(p0, Button(1), Act::Keys().Special(SpecialPage, 1), {""}, Links(0, 0, 0, 1));
    build.AddKeys(p1, Button(1), Act::Keys().Special(SpecialPage, 1), {""}, Links(0, 0, 0, 0));
    build.AddKeys(p0, Button(2), Act::Keys().Special(SpecialPress, 1), {""}, Links(0, 0, 3));
    build.AddKeys(p1, Button(2), Act::Keys().Special(SpecialPress, 1).Mode(ModeLatch), {""}, Links(0, 0, 1));
    for (Page* page : {&p0, &p1, &pad2}) {
        build.AddKeys(*page, Button(3), Act::Keys().Hold(SelectFirst), {"a", "b"});
        build.AddKeys(*page, Button(3), Act::Keys().Cycle(SelectFirst), {"c", "d"}, 0, 20);
        build.AddKeys(*page, Button(4), Act::Keys().Modifier(SelectFirst), {"e", "f"}, Links(5));
        build.AddKeys(*page, Button(5), Act::Keys().Mode(ModeOnRelease), {"g"});
        build.AddKeys(*page, trigger::kAxisX | trigger::kPositive, Act::Keys().Special(SpecialPress, 1), {""},
                      Links(0, 0, 2));
    }
    build.AddKeys(pad2, Button(6), Act::Keys().Special(SpecialPage, 1), {""}, Links(0, 0, 0, 0));

    RecordingHost host;
    RunProfile engine(&host);  // the real clock: delays and holds run out
    ASSERT_TRUE(engine.Load(build.profile.get()));

    constexpr int kRounds = 20000;
    std::atomic<int> progress[3] = {};
    std::atomic<bool> stop{false};
    std::thread pump([&] {
        uint8_t states[32] = {};
        int32_t values[32] = {};
        for (int i = 0; i < kRounds; ++i) {
            const int32_t joyId = (i % 5) - 1;
            for (int b = 0; b < 6; ++b) {
                // Each button follows its own press rhythm.
                const bool down = ((i + b * 3) / (b + 2)) % 2 == 0;
                const uint8_t was = states[b];
                states[b] = down ? (was == 2 || was == 3 ? 3 : 2) : (was == 2 || was == 3 ? 1 : 0);
                values[b] = down ? 1000 : 0;
            }
            engine.OnButton(joyId, 0x3F, states, values);
            engine.OnXYZRot(joyId, (i % 7) * 150 - 300, 0, 0, 0, 0, 0);
            ++progress[0];
        }
    });
    std::thread ticker([&] {
        while (!stop) {
            engine.OnTimer();
            ++progress[1];
            Sleep(0);
        }
    });
    std::thread config([&] {
        while (!stop) {
            engine.ReleaseAll();
            engine.Rearm();
            if (progress[2] % 10 == 0) engine.Load(build.profile.get());
            ++progress[2];
            Sleep(1);
        }
    });

    // The watchdog: every thread must keep moving until the pump is through.
    bool hung = false;
    int last[3] = {-1, -1, -1};
    while (progress[0] < kRounds && !hung) {
        int now[3];
        for (int k = 0; k < 3; ++k) now[k] = progress[k];
        hung = !WaitFor([&] {
            for (int k = 0; k < 3; ++k)
                if (progress[k] == now[k] && !(k == 0 && progress[0] >= kRounds)) return false;
            return true;
        }, 20000);
        for (int k = 0; k < 3; ++k) last[k] = now[k];
    }
    if (hung) {
        ADD_FAILURE() << "no progress for 20 s: events " << last[0] << ", ticks " << last[1] << ", activations "
                      << last[2];
        TerminateProcess(GetCurrentProcess(), 3);  // the threads cannot be joined
    }
    stop = true;
    pump.join();
    ticker.join();
    config.join();
    EXPECT_GT(progress[1].load(), 0);
    EXPECT_GT(progress[2].load(), 0);
    EXPECT_GT(host.log.size(), 100u);  // the functions did fire

    engine.Disarm();
    EXPECT_TRUE(host.Playing().empty());
}

}  // namespace
