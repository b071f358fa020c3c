// Cost of one poll of four scripted joysticks whose every axis moves, per
// joystick, and the events it raises.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MovingSticks.h"
#include "BenchClock.h"
#include "BenchFigure.h"

int main(int argc, char** argv) {
    const int kJoysticks = argc > 1 ? atoi(argv[1]) : 4;
    constexpr int kRuns = 9;
    constexpr int kPolls = 2000;
    FakeWorld world;
    AddMovingSticks(world, kJoysticks);
    CountingInput input(world.System());
    if (!input.Start()) {
        printf("joystick input did not start\n");
        return 1;
    }
    for (int i = 0; i < kJoysticks; ++i) input.SetJoyLimits(i, i, 1, 99, 100, 15, -15);
    input.SetInputParams(5, 5, 5, 95, 100, 10, 150);

    std::vector<double> perJoystickNs;
    std::vector<double> eventsPerPoll;
    int step = 0;
    for (int r = 0; r < kRuns; ++r) {
        // Moving the sticks is part of the loop but costs next to nothing.
        long events = input.events;
        double start = NowUs();
        for (int i = 0; i < kPolls; ++i) {
            MoveSticks(world, step++);
            input.Step();
        }
        double us = NowUs() - start;
        perJoystickNs.push_back(us * 1000.0 / kPolls / kJoysticks);
        eventsPerPoll.push_back(double(input.events - events) / kPolls);
    }
    // The same poll with everything centred and settled: no events, so the
    // lock is taken once per poll (by Tick) and never released around events.
    for (FakeController& c : world.controllers) c.script.Centre();
    for (int i = 0; i < 100; ++i) input.Step();
    std::vector<double> stillNs;
    long stillEvents = input.events;
    for (int r = 0; r < kRuns; ++r) {
        double start = NowUs();
        for (int i = 0; i < kPolls; ++i) input.Step();
        stillNs.push_back((NowUs() - start) * 1000.0 / kPolls / kJoysticks);
    }
    std::sort(stillNs.begin(), stillNs.end());
    const long stillEventCount = input.events - stillEvents;
    // The lock round trip, measured side by side: the poll takes it once,
    // and once more per joystick that raises events.
    std::vector<double> lockNs;
    BaseLocker lock;
    for (int r = 0; r < kRuns; ++r) {
        double start = NowUs();
        for (int i = 0; i < kPolls; ++i) {
            lock.Lock();
            lock.Unlock();
        }
        lockNs.push_back((NowUs() - start) * 1000.0 / kPolls);
    }
    std::sort(lockNs.begin(), lockNs.end());
    std::sort(perJoystickNs.begin(), perJoystickNs.end());
    std::sort(eventsPerPoll.begin(), eventsPerPoll.end());
    printf("input benchmarks (%d joysticks, median of %d runs of %d polls)\n", kJoysticks, kRuns, kPolls);
    printf("  %-34s %10.1f ns\n", "poll, per joystick", perJoystickNs[kRuns / 2]);
    printf("  %-34s %10.2f\n", "events raised per poll", eventsPerPoll[kRuns / 2]);
    printf("  %-34s %10.1f ns\n", "poll, per joystick, centred", stillNs[kRuns / 2]);
    printf("  %-34s %10ld\n", "events while centred", stillEventCount);
    printf("  %-34s %10.1f ns\n", "lock + unlock, same run", lockNs[kRuns / 2]);
    char name[80];
    snprintf(name, sizeof name, "poll of %d moving joysticks", kJoysticks);
    Figure(name, perJoystickNs[kRuns / 2] * kJoysticks / 1000.0, "us");
    snprintf(name, sizeof name, "poll of %d centred joysticks", kJoysticks);
    Figure(name, stillNs[kRuns / 2] * kJoysticks / 1000.0, "us");
    return 0;
}
