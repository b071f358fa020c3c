// The output preview and the launch report name the active profile and page
// while the host renames, removes, clears and ends: what reaches the host is
// always one of the names the host gave (or the empty names of a rest
// report), never text read from a record that was being replaced or freed.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frame/Callbacks.h"
#include "main/OrvMain.h"
#include "main/ProfileOps.h"
#include "support/ScopedSeam.h"
#include "support/Watchdog.h"

using namespace configops;

namespace {
// Longer than a string keeps inside itself: each lives in a heap block of
// its own, which is reused once freed.
const std::wstring kProfileA = L"Stress profile with a long name A";
const std::wstring kProfileARenamed = L"Stress profile with a long name A, renamed";
const std::wstring kProfileB = L"Stress profile with a long name B";
const std::wstring kPage1 = L"Stress page with a long name one";
const std::wstring kPage1Renamed = L"Stress page with a long name one, renamed";
const std::wstring kPage2 = L"Stress page with a long name two";

std::mutex g_mutex;
std::vector<std::wstring> g_strange;  // names no host call gave
std::atomic<int> g_named{0};          // reports that carried names

bool Known(const std::wstring& name, std::initializer_list<const std::wstring*> names) {
    if (name.empty()) return true;  // a rest report
    for (const std::wstring* n : names)
        if (name == *n) return true;
    return false;
}

void Check(const wchar_t* profile, const wchar_t* page) {
    const std::wstring p = profile, g = page;
    if (!p.empty()) ++g_named;
    if (Known(p, {&kProfileA, &kProfileARenamed, &kProfileB}) && Known(g, {&kPage1, &kPage1Renamed, &kPage2}))
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_strange.size() < 10) g_strange.push_back(p + L" | " + g);
}

int32_t ORV_CALLBACK OnAction(const wchar_t* profile, const wchar_t* page, const uint8_t*, int32_t, int32_t,
                              int32_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*, int32_t) {
    Check(profile, page);
    // A slow host: producers wait for the queue's lock meanwhile, which is
    // where a name taken from a record outlives the record.
    Sleep(2);
    return 0;
}

int32_t ORV_CALLBACK OnLaunch(const wchar_t* profile, const wchar_t* page, const wchar_t*) {
    Check(profile, page);
    Sleep(2);
    return 0;
}

ProfileSettings Settings(const std::wstring& startPage) {
    return ProfileSettings{startPage, {0, 0, 0, 100, 100, 0, 0}, {L"", L"", L"", L""}};
}
const PageWords kPage{static_cast<uint32_t>(-1), 0, 0, 0, 0, 0, 0};

// The host's side: every kind of edit that renames or frees the active
// profile or page, and End with a new Begin now and then.
void EditOnce(OrvMain& engine, int round) {
    AddProfile(engine, kProfileA, Settings(kPage1));
    AddPage(engine, kProfileA, kPage1, kPage);
    AddPage(engine, kProfileA, kPage2, kPage);
    AddProfile(engine, kProfileB, Settings(kPage2));
    AddPage(engine, kProfileB, kPage2, kPage);
    SetProfile(engine, kProfileA);
    UpdatePage(engine, kProfileA, kPage1, kPage1Renamed, kPage);
    UpdateProfile(engine, kProfileA, kProfileARenamed, Settings(kPage1Renamed));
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
        engine.watch.Stop(1000);  // only this test sets preview
        engine.preview = true;
        break;
    }
}

TEST(ActiveNames, PreviewReportsStayWholeWhileTheHostEditsClearsAndEnds) {
    ScopedSeam action(Callbacks().action, &OnAction);
    ScopedSeam launch(Callbacks().launch, &OnLaunch);
    OrvMain engine;
    ASSERT_TRUE(engine.Begin());
    engine.watch.Stop(1000);
    engine.preview = true;
    ASSERT_TRUE(engine.Report(true));
    {
        Watchdog dog("preview reports during edits", 120000);
        std::atomic<bool> stop{false};
        // The output preview's and the engine's reports, as fast as they come.
        auto reporter = [&] {
            const uint8_t keys[] = {0x41, 0x42};
            while (!stop) {
                engine.ReportOutput(keys, 2, 0, 0, 0, 0, -1, -1, nullptr, 0);
                engine.ReportLaunch(L"The Game");
            }
        };
        std::thread r1(reporter), r2(reporter);
        const DWORD start = GetTickCount();
        int rounds = 0;
        while (GetTickCount() - start < 4000) EditOnce(engine, rounds++);
        stop = true;
        r1.join();
        r2.join();
        EXPECT_GT(rounds, 10);
    }
    EXPECT_TRUE(engine.End());
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const std::wstring& s : g_strange) ADD_FAILURE() << "a report named " << testing::PrintToString(s);
    // Reports did flow between the edits.
    EXPECT_GT(g_named.load(), 5);
}
}  // namespace
