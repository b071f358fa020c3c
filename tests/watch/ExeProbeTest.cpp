// The executable bitness probe on files the test writes, on this program and
// through the shipped library's export.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "orvane/OrvaneRun.h"
#include "watch/ExeProbe.h"
#include "watch/ProcessPath.h"

namespace {
using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, static_cast<uint16_t>(v));
    Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// A minimal image header: "MZ", the header offset at 0x3C, "PE\0\0" and
// the machine field there, padded to `size` bytes when that is larger.
Bytes Image(uint16_t machine, uint32_t headerOffset = 0x80, size_t size = 0x200) {
    Bytes b(0x40, 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, headerOffset);
    if (static_cast<uint64_t>(headerOffset) + 6 <= size) {
        b.resize(headerOffset + 4, 0);
        b[headerOffset] = 'P';
        b[headerOffset + 1] = 'E';
        Put16(b, headerOffset + 4, machine);
    }
    if (b.size() < size) b.resize(size, 0);
    b.resize(size);
    return b;
}

class ExeProbe : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        dir_ = std::wstring(temp) + L"orvane_probe_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(dir_.c_str(), nullptr);
    }
    void TearDown() override {
        for (const std::wstring& f : files_) DeleteFileW(f.c_str());
        RemoveDirectoryW(dir_.c_str());
    }
    std::wstring Write(const wchar_t* name, const Bytes& bytes) {
        std::wstring path = dir_ + name;
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
        files_.push_back(path);
        return path;
    }
    std::wstring dir_;
    std::vector<std::wstring> files_;
};

TEST_F(ExeProbe, AnswersX86AndX64Images) {
    struct Row {
        const wchar_t* name;
        Bytes bytes;
        bool x64;
    } rows[] = {
        {L"x64.exe", Image(0x8664), true},
        {L"x86.exe", Image(0x014C), false},
        // The machine field as the file's last two bytes.
        {L"x64_tight.dll", Image(0x8664, 0x40, 0x46), true},
        // The signature itself is not examined.
        {L"nosig.exe", [] { Bytes b = Image(0x8664); b[0x80] = 'X'; return b; }(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "file " << std::string(row.name, row.name + wcslen(row.name)));
        bool x64 = !row.x64;
        EXPECT_TRUE(JudgeX64Exe(Write(row.name, row.bytes), &x64));
        EXPECT_EQ(x64, row.x64);
    }
}

TEST_F(ExeProbe, ThisTestProgramIsA32BitImage) {
    bool x64 = true;
    ASSERT_TRUE(JudgeX64Exe(GetHostPath(), &x64));
    EXPECT_FALSE(x64);
}

TEST_F(ExeProbe, EverythingElseIsRefusedAndLeavesTheAnswerAlone) {
    Bytes text{'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
    text.resize(0x200, ' ');
    struct Row {
        const wchar_t* name;
        Bytes bytes;
        bool create;
    } rows[] = {
        {L"text.txt", text, true},
        {L"empty.exe", {}, true},
        {L"missing.exe", {}, false},
        {L"mz_only.exe", {'M', 'Z'}, true},                            // no room for the header offset
        {L"truncated.exe", [] { Bytes b = Image(0x8664); b.resize(0x84); return b; }(), true},
        {L"past_end.exe", Image(0x8664, 0x1000, 0x200), true},         // header offset beyond the file
        {L"straddle.exe", [] { Bytes b = Image(0x8664, 0x40, 0x46); b.pop_back(); return b; }(), true},
        {L"huge_offset.exe", Image(0x8664, 0xFFFFFFFEu, 0x200), true}, // offset + 4 wraps in 32 bits
        {L"arm64.exe", Image(0xAA64), true},
        {L"ia64.exe", Image(0x0200), true},
        {L"zm.exe", [] { Bytes b = Image(0x8664); b[0] = 'Z'; b[1] = 'M'; return b; }(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "file " << std::string(row.name, row.name + wcslen(row.name)));
        const std::wstring path = row.create ? Write(row.name, row.bytes) : dir_ + row.name;
        for (bool before : {false, true}) {
            bool x64 = before;
            EXPECT_FALSE(JudgeX64Exe(path, &x64));
            EXPECT_EQ(x64, before);
        }
    }
}

TEST_F(ExeProbe, TheExportWorksWithoutBeginAndKeepsTheAnswerOnFailure) {
    HMODULE dll = LoadLibraryW(L"OrvaneRun.dll");
    ASSERT_NE(dll, nullptr);
    auto judge = reinterpret_cast<ORV_BOOL (*)(const wchar_t*, ORV_BOOL*)>(
        reinterpret_cast<void*>(GetProcAddress(dll, "API_JudgeX64Exe")));
    ASSERT_NE(judge, nullptr);
    const std::wstring x64 = Write(L"x64.exe", Image(0x8664));
    const std::wstring arm = Write(L"arm64.exe", Image(0xAA64));
    ORV_BOOL answer = 7;
    EXPECT_EQ(judge(x64.c_str(), &answer), 1);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(judge(GetHostPath().c_str(), &answer), 1);
    EXPECT_EQ(answer, 0);
    answer = 7;
    EXPECT_EQ(judge(arm.c_str(), &answer), 0);
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(judge(nullptr, &answer), 0);
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(judge(x64.c_str(), nullptr), 0);
    FreeLibrary(dll);
}
}  // namespace
