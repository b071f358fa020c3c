// The state queries while the host renames, removes, clears and ends, and
// while input switches pages: every answer is one of the names the host gave,
// never text read from a record that was being replaced or freed.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "main/FunctionOps.h"
#include "main/OrvMain.h"
#include "main/ProfileOps.h"
#include "orvane/OrvaneRun.h"
#include "support/Watchdog.h"

using namespace configops;

namespace {
// Longer than a string keeps inside itself, so each lives in a heap block.
const std::wstring kProfileA = L"Query profile with a long name A";
const std::wstring kProfileARenamed = L"Query profile with a long name A, renamed";
const std::wstring kProfileB = L"Query profile with a long name B";
const std::wstring kPage1 = L"Query page with a long name one";
const std::wstring kPage1Renamed = L"Query page with a long name one, renamed";
const std::wstring kPage2 = L"Query page with a long name two";
const std::wstring kPad1 = L"Query page with a long name of pad one";

bool OneOf(const std::wstring& name, std::initializer_list<const std::wstring*> names) {
    for (const std::wstring* n : names)
        if (name == *n) return true;
    return false;
}

ProfileSettings Settings(const std::wstring& startPage) {
    return ProfileSettings{startPage, {0, 0, 0, 100, 100, 0, 0}, {L"", L"", L"", L""}};
}
const PageWords kPage{static_cast<uint32_t>(-1), 0, 0, 0, 0, 0, 0};
const PageWords kPadOne{1, 0, 0, 0, 0, 0, 0};
// Button 6 switches to page 1 while held.
const FunctionWords kSwitch{ORV_BUTTON(6),
                            ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_SPECIAL(ORV_SPECIAL_PAGE) |
                                ORV_ACTION_SPECIAL_STEP(1),
                            ORV_LINK_WORD(0, 0, 0, 1),
                            {0, 0, 0},
                            0,
                            0,
                            0};
const FunctionWords kAnchor{ORV_BUTTON(6), 0, 0, {0, 0, 0}, 0, 0, 0};

void EditOnce(OrvMain& engine, int round) {
    AddProfile(engine, kProfileA, Settings(kPage1));
    AddPage(engine, kProfileA, kPage1, kPage);
    AddPage(engine, kProfileA, kPage2, kPage);
    AddPage(engine, kProfileA, kPad1, kPadOne);
    AddFunction(engine, kProfileA, kPage1, kSwitch);
    AddFunction(engine, kProfileA, kPad1, kSwitch);
    AddFunction(engine, kProfileA, kPage2, kAnchor);
    AddProfile(engine, kProfileB, Settings(kPage2));
    AddPage(engine, kProfileB, kPage2, kPage);
    SetProfile(engine, kProfileA);
    Sleep(1);  // let the input switch pages on the armed profile
    UpdatePage(engine, kProfileA, kPage1, kPage1Renamed, kPage);
    UpdateProfile(engine, kProfileA, kProfileARenamed, Settings(kPage1Renamed));
    Sleep(1);
    RemovePage(engine, kProfileARenamed, kPage2);
    RemovePage(engine, kProfileARenamed, kPage1Renamed);
    ClearPage(engine, kProfileARenamed);
    RemoveProfile(engine, kProfileARenamed);
    SetProfile(engine, kProfileB);
    switch (round % 4) {
    case 0: ClearProfile(engine); break;
    case 1: RemoveProfile(engine, kProfileB); break;
    case 2: engine.ClearAllData(); break;
    default:
        engine.End();
        engine.Begin();
        engine.watch.Stop(1000);
        break;
    }
}

TEST(StateQueries, AnswersStayWholeWhileTheHostEditsAndInputSwitchesPages) {
    OrvMain engine;
    ASSERT_TRUE(engine.Begin());
    engine.watch.Stop(1000);
    std::mutex mutex;
    std::vector<std::wstring> strange;
    std::atomic<int> profiles{0}, pages{0};
    {
        Watchdog dog("state queries during edits", 120000);
        std::atomic<bool> stop{false};
        auto asker = [&] {
            std::wstring name;
            while (!stop) {
                if (engine.CurrentProfileName(name)) {
                    ++profiles;
                    if (!OneOf(name, {&kProfileA, &kProfileARenamed, &kProfileB})) {
                        std::lock_guard<std::mutex> g(mutex);
                        if (strange.size() < 10) strange.push_back(L"profile " + name);
                    }
                }
                for (int32_t joyId = -1; joyId <= 3; ++joyId) {
                    if (!engine.CurrentPageName(joyId, name)) continue;
                    ++pages;
                    if (!OneOf(name, {&kPage1, &kPage1Renamed, &kPage2, &kPad1})) {
                        std::lock_guard<std::mutex> g(mutex);
                        if (strange.size() < 10) strange.push_back(L"page " + name);
                    }
                }
            }
        };
        // The pump thread's part: button 6 of joysticks 0 and 1 up and down.
        auto player = [&] {
            uint8_t states[32] = {};
            int32_t presses[32] = {};
            bool down = false;
            while (!stop) {
                down = !down;
                states[5] = down ? 2 : 1;
                presses[5] = down ? 1000 : 0;
                for (int32_t joyId : {0, 1}) engine.OnButton(0, joyId, down ? 0x20u : 0u, states, presses);
                Sleep(0);
            }
        };
        std::thread a1(asker), a2(asker), p(player);
        const DWORD start = GetTickCount();
        int rounds = 0;
        while (GetTickCount() - start < 4000) EditOnce(engine, rounds++);
        stop = true;
        a1.join();
        a2.join();
        p.join();
        EXPECT_GT(rounds, 10);
    }
    EXPECT_TRUE(engine.End());
    for (const std::wstring& s : strange) ADD_FAILURE() << "a query answered " << testing::PrintToString(s);
    EXPECT_GT(profiles.load(), 5);
    EXPECT_GT(pages.load(), 5);
}
}  // namespace
