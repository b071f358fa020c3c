// Profile sounds: images read whole, only when a path changed, played from
// memory through the playback seam.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/SoundApi.h"
#include "main/OrvMain.h"
#include "main/ProfileOps.h"
#include "support/ScopedSeam.h"

using namespace configops;

namespace {
// The flag values a player must see: asynchronous from memory, and purge.
constexpr DWORD kAsyncMemory = 0x5;
constexpr DWORD kPurge = 0x40;

struct Played {
    const void* sound;
    DWORD flags;
};
std::vector<Played> g_played;
BOOL WINAPI RecordPlay(LPCWSTR sound, HMODULE, DWORD flags) {
    g_played.push_back({sound, flags});
    return TRUE;
}

std::wstring TempDir() {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, buffer);
    return buffer;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    if (!bytes.empty()) ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

std::string Image(const OrvMain& main, int i) {
    const auto& image = main.soundImages[static_cast<size_t>(i)];
    return image ? std::string(image->begin(), image->end()) : std::string("<null>");
}

class ProfileSounds : public testing::Test {
protected:
    void SetUp() override {
        g_played.clear();
        dir = TempDir() + L"orvane_sounds_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(dir.c_str(), nullptr);
        for (int i = 0; i < 4; ++i) {
            paths[i] = dir + L"s" + std::to_wstring(i) + L".wav";
            WriteBytes(paths[i], "RIFF-" + std::to_string(i));
        }
    }
    void TearDown() override {
        main.End();
        for (const auto& p : paths) DeleteFileW(p.c_str());
        DeleteFileW((dir + L"empty.wav").c_str());
        RemoveDirectoryW(dir.c_str());
    }
    ProfileSettings Settings(const std::wstring& p0) const {
        return ProfileSettings{L"main", {1, 2, 3, 4, 5, 6, 7}, {p0, paths[1], paths[2], paths[3]}};
    }
    ScopedSeam<decltype(SoundApi::playSound)> sound{Sound().playSound, &RecordPlay};
    OrvMain main;
    std::wstring dir;
    std::wstring paths[4];
};
}  // namespace

TEST_F(ProfileSounds, LoadedWhenTheProfileBecomesCurrent) {
    ASSERT_EQ(AddProfile(main, L"A", Settings(paths[0])), 0);
    ASSERT_EQ(AddPage(main, L"A", L"main", PageWords{}), 0);  // loadable
    EXPECT_EQ(Image(main, 0), "<null>");  // adding does not activate it
    ASSERT_TRUE(SetProfile(main, L"A"));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Image(main, i), "RIFF-" + std::to_string(i));
        EXPECT_EQ(main.soundPaths[static_cast<size_t>(i)], paths[i]);
    }
}

TEST_F(ProfileSounds, ReloadOnlyWhenAPathChanged) {
    ASSERT_EQ(AddProfile(main, L"A", Settings(paths[0])), 0);
    ASSERT_EQ(AddPage(main, L"A", L"main", PageWords{}), 0);  // loadable
    ASSERT_TRUE(SetProfile(main, L"A"));
    WriteBytes(paths[0], "CHANGED-ON-DISK");
    WriteBytes(paths[3], "ALSO-CHANGED");

    // Same paths, other settings: no file is read again.
    ProfileSettings same = Settings(paths[0]);
    same.inputParams[0] = 42;
    ASSERT_TRUE(UpdateProfile(main, L"A", L"A", same));
    EXPECT_EQ(Image(main, 0), "RIFF-0");
    EXPECT_EQ(Image(main, 3), "RIFF-3");

    // One path changes: all four are read again.
    const std::wstring other = dir + L"empty.wav";
    WriteBytes(other, "");
    ASSERT_TRUE(UpdateProfile(main, L"A", L"A", Settings(other)));
    EXPECT_EQ(Image(main, 0), "<null>");  // an empty file gives no image
    EXPECT_EQ(Image(main, 3), "ALSO-CHANGED");
    EXPECT_EQ(main.soundPaths[0], other);
}

TEST_F(ProfileSounds, UnreadableFilesLeaveTheirImageNull) {
    // Held open without sharing: cannot be opened for reading.
    HANDLE locked = CreateFileW(paths[2].c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    ProfileSettings s{L"main", {0, 0, 0, 0, 0, 0, 0}, {dir + L"missing.wav", L"", paths[2], paths[3]}};
    ASSERT_EQ(AddProfile(main, L"A", s), 0);
    ASSERT_EQ(AddPage(main, L"A", L"main", PageWords{}), 0);  // loadable
    ASSERT_TRUE(SetProfile(main, L"A"));
    CloseHandle(locked);
    EXPECT_EQ(Image(main, 0), "<null>");
    EXPECT_EQ(Image(main, 1), "<null>");
    EXPECT_EQ(Image(main, 2), "<null>");
    EXPECT_EQ(Image(main, 3), "RIFF-3");
}

TEST_F(ProfileSounds, PlayFromMemoryOrPurge) {
    ProfileSettings s{L"main", {0, 0, 0, 0, 0, 0, 0}, {paths[0], L"", paths[2], paths[3]}};
    ASSERT_EQ(AddProfile(main, L"A", s), 0);
    ASSERT_EQ(AddPage(main, L"A", L"main", PageWords{}), 0);  // loadable
    ASSERT_TRUE(SetProfile(main, L"A"));
    g_played.clear();
    struct Row { int type; const void* sound; DWORD flags; bool plays; };
    const Row rows[] = {
        {2, main.soundImages[0]->data(), kAsyncMemory, true},
        {3, nullptr, 0, false},  // image 1 not loaded: nothing at all
        {4, main.soundImages[2]->data(), kAsyncMemory, true},
        {5, main.soundImages[3]->data(), kAsyncMemory, true},
        {1, nullptr, kPurge, true},
        {6, nullptr, kPurge, true},
        {0, nullptr, kPurge, true},
        {-1, nullptr, kPurge, true},
        {INT32_MIN, nullptr, kPurge, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        g_played.clear();
        EXPECT_TRUE(main.PlayProfileSound(r.type));
        ASSERT_EQ(g_played.size(), r.plays ? 1u : 0u);
        if (!r.plays) continue;
        EXPECT_EQ(g_played[0].sound, r.sound);
        EXPECT_EQ(g_played[0].flags, r.flags);
    }
}

TEST_F(ProfileSounds, PlaybackStopsBeforeImagesAreReplaced) {
    ASSERT_EQ(AddProfile(main, L"A", Settings(paths[0])), 0);
    ASSERT_EQ(AddPage(main, L"A", L"main", PageWords{}), 0);  // loadable
    ASSERT_EQ(AddProfile(main, L"B", Settings(paths[1])), 1);
    ASSERT_EQ(AddPage(main, L"B", L"main", PageWords{}), 0);
    ASSERT_TRUE(SetProfile(main, L"A"));
    g_played.clear();
    ASSERT_TRUE(SetProfile(main, L"B"));  // path 0 differs: images replaced
    ASSERT_EQ(g_played.size(), 1u);
    EXPECT_EQ(g_played[0].sound, nullptr);
    EXPECT_EQ(g_played[0].flags, kPurge);
    EXPECT_EQ(Image(main, 0), "RIFF-1");
    g_played.clear();
    EXPECT_TRUE(main.End());  // End releases the images, stopping playback first
    EXPECT_EQ(g_played.size(), 1u);
    EXPECT_EQ(Image(main, 0), "<null>");
}

TEST_F(ProfileSounds, NothingLoadedWhilePaused) {
    ASSERT_EQ(AddProfile(main, L"A", Settings(paths[0])), 0);
    ASSERT_EQ(AddPage(main, L"A", L"main", PageWords{}), 0);  // loadable
    ASSERT_TRUE(main.Pause());
    ASSERT_TRUE(SetProfile(main, L"A"));
    EXPECT_EQ(Image(main, 0), "<null>");
    EXPECT_TRUE(main.Resume());
    EXPECT_EQ(Image(main, 0), "RIFF-0");
}

TEST_F(ProfileSounds, TheSameProfileSoundsAgainAfterEnd) {
    // End and a new start (API_UpdateOrv does both) bring the same profile
    // back with the same paths: its sounds must be read again.
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        ASSERT_EQ(AddProfile(main, L"A", Settings(paths[0])), 0);
        ASSERT_EQ(AddPage(main, L"A", L"main", PageWords{}), 0);  // loadable
        ASSERT_TRUE(SetProfile(main, L"A"));
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Image(main, i), "RIFF-" + std::to_string(i));
            g_played.clear();
            EXPECT_TRUE(main.PlayProfileSound(2 + i));
            ASSERT_EQ(g_played.size(), 1u) << "the sound is silent";
            EXPECT_EQ(g_played[0].flags, kAsyncMemory);
        }
        ASSERT_TRUE(main.End());
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Image(main, i), "<null>");
    }
}
