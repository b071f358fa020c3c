// The program launcher: queued paths are opened with the shell in order on
// the launcher's own thread; missing files are dropped.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WaitFor.h"
#include "watch/BootProgram.h"
#include "watch/ShellRecorder.h"

namespace {
class BootProgramTest : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        dir_ = std::wstring(temp) + L"orvane_boot_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(dir_.c_str(), nullptr);
    }
    void TearDown() override {
        booter.Stop();
        for (const std::wstring& f : files_) DeleteFileW(f.c_str());
        RemoveDirectoryW(dir_.c_str());
    }
    std::wstring Existing(const wchar_t* name) {
        std::wstring path = dir_ + name;
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
        files_.push_back(path);
        return path;
    }
    std::wstring Missing(const wchar_t* name) { return dir_ + name; }

    ShellRecorder shell;
    BootProgram booter;
    std::wstring dir_;
    std::vector<std::wstring> files_;
};

TEST_F(BootProgramTest, QueuedProgramsOpenInOrderAndMissingFilesAreDropped) {
    const std::wstring first = Existing(L"first.exe");
    const std::wstring second = Existing(L"second.exe");
    const std::wstring document = Existing(L"notes.txt");
    ASSERT_TRUE(booter.Start(100));
    booter.Enqueue(first);
    booter.Enqueue(Missing(L"gone.exe"));
    booter.Enqueue(second);
    booter.Enqueue(document);  // a document opens with its associated program
    ASSERT_TRUE(WaitFor([&] { return shell.Taken().size() == 3; }));
    EXPECT_TRUE(WaitFor([&] { return booter.Queued() == 0; }));
    EXPECT_EQ(shell.Files(), (std::vector<std::wstring>{first, second, document}));
    for (const ShellCall& c : shell.Taken()) {
        SCOPED_TRACE(testing::Message() << "call for " << std::string(c.file.begin(), c.file.end()));
        EXPECT_EQ(c.owner, nullptr);
        EXPECT_EQ(c.verb, L"open");
        EXPECT_TRUE(c.noParameters);
        EXPECT_TRUE(c.noDirectory);
        EXPECT_EQ(c.show, SW_SHOWNORMAL);
    }
}

TEST_F(BootProgramTest, OnlyAMissingFileLaunchesNothingAndEmptiesTheQueue) {
    ASSERT_TRUE(booter.Start(100));
    booter.Enqueue(Missing(L"gone.exe"));
    EXPECT_TRUE(WaitFor([&] { return booter.Queued() == 0; }));
    // A later existing program shows the missing one was passed over, not held.
    const std::wstring later = Existing(L"later.exe");
    booter.Enqueue(later);
    ASSERT_TRUE(WaitFor([&] { return !shell.Taken().empty(); }));
    EXPECT_EQ(shell.Files(), std::vector<std::wstring>{later});
}

TEST_F(BootProgramTest, PathsQueuedWhileStoppedStartAfterTheNextStart) {
    const std::wstring path = Existing(L"waiting.exe");
    booter.Enqueue(path);
    EXPECT_EQ(booter.Queued(), 1u);
    EXPECT_TRUE(shell.Taken().empty());
    ASSERT_TRUE(booter.Start(100));
    booter.Enqueue(Existing(L"next.exe"));
    ASSERT_TRUE(WaitFor([&] { return shell.Taken().size() == 2; }));
    EXPECT_EQ(shell.Files(), (std::vector<std::wstring>{path, dir_ + L"next.exe"}));
}
}  // namespace
