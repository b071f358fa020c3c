// A launch function's program: reported to the host with its display name in
// preview, handed to the launcher otherwise, nothing with the engine off.
#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "config/LaunchCode.h"
#include "frame/Callbacks.h"
#include "main/OrvMain.h"
#include "main/ProcessOps.h"
#include "main/ProfileOps.h"
#include "support/ScopedSeam.h"
#include "support/WaitFor.h"
#include "watch/ShellRecorder.h"

using namespace configops;

namespace {
struct LaunchCall {
    std::wstring profile, page, program;
    bool operator==(const LaunchCall& o) const {
        return profile == o.profile && page == o.page && program == o.program;
    }
};
std::mutex g_mutex;
std::vector<LaunchCall> g_launches;
int32_t ORV_CALLBACK OnLaunch(const wchar_t* profile, const wchar_t* page, const wchar_t* program) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_launches.push_back({profile, page, program});
    return 0;
}
std::vector<LaunchCall> Launches() {
    std::lock_guard<std::mutex> g(g_mutex);
    return g_launches;
}

class LaunchProgramTest : public testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> g(g_mutex);
            g_launches.clear();
        }
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        program = std::wstring(temp) + L"orvane_launch_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
        CloseHandle(CreateFileW(program.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_GE(AddProfile(engine, L"P", ProfileSettings{L"main", {}, {L"", L"", L"", L""}}), 0);
        ASSERT_GE(AddPage(engine, L"P", L"main", PageWords{}), 0);
        ASSERT_TRUE(SetProfile(engine, L"P"));
        LockGuard guard(engine.lock);
        engine.currentPage = engine.currentProfile->pages[0].get();  // as the engine's page report would
    }
    void TearDown() override {
        DeleteFileW(program.c_str());
    }

    ShellRecorder shell;
    OrvMain engine;
    ScopedSeam<decltype(CallbackRegistry::launch)> launch{Callbacks().launch, &OnLaunch};
    std::wstring program;
};

TEST_F(LaunchProgramTest, PreviewReportsTheNameRunningLaunchesOffDoesNeither) {
    ASSERT_EQ(AddProcess(engine, program, L"The Game", L"P"), 0);
    const uint32_t code = LaunchCode(program);
    // The report queue and the launcher are driven by hand here: their
    // threads are not started.
    engine.report.SetEnabled(true);
    struct Row {
        bool preview, running;
        bool reported, queued;
    } rows[] = {
        {true, true, true, false},
        {true, false, true, false},
        {false, true, false, true},
        {false, false, false, false},
    };
    size_t queued = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "preview " << row.preview << ", running " << row.running);
        {
            std::lock_guard<std::mutex> g(g_mutex);
            g_launches.clear();
        }
        engine.preview = row.preview;
        engine.engineRunning = row.running;
        EXPECT_TRUE(engine.LaunchProgram(code));
        engine.report.Deliver();
        if (row.reported) {
            EXPECT_EQ(Launches(), (std::vector<LaunchCall>{{L"P", L"main", L"The Game"}}));
        } else {
            EXPECT_TRUE(Launches().empty());
        }
        if (row.queued) ++queued;
        EXPECT_EQ(engine.booter.Queued(), queued);
    }
    // An unbound code launches nothing and still counts as done.
    engine.preview = true;
    EXPECT_TRUE(engine.LaunchProgram(code + 1));
    engine.report.Deliver();
    EXPECT_TRUE(Launches().empty());
    EXPECT_TRUE(shell.Taken().empty());
}

TEST_F(LaunchProgramTest, ThroughTheRunningEngine) {
    ASSERT_TRUE(engine.Begin());
    ASSERT_TRUE(engine.Report(true));
    ASSERT_EQ(AddProcess(engine, program, L"The Game", L"P"), 0);
    ASSERT_TRUE(SetProfile(engine, L"P"));
    {
        LockGuard guard(engine.lock);
        engine.currentPage = engine.currentProfile->pages[0].get();
    }
    // Only this test sets preview: the watcher is stopped.
    engine.watch.Stop(1000);
    engine.preview = true;
    EXPECT_TRUE(engine.LaunchProgram(LaunchCode(program)));
    EXPECT_TRUE(WaitFor([] { return !Launches().empty(); }));
    engine.preview = false;
    EXPECT_TRUE(engine.LaunchProgram(LaunchCode(program)));
    EXPECT_TRUE(WaitFor([&] { return !shell.Taken().empty(); }));
    EXPECT_EQ(shell.Files(), std::vector<std::wstring>{program});
    EXPECT_EQ(Launches(), (std::vector<LaunchCall>{{L"P", L"main", L"The Game"}}));
    EXPECT_TRUE(engine.End());
}
}  // namespace
