// The executable bitness probe on files the test writes, on this program and
// through the shipped library's export.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "orvane/OrvaneRun.h"
#include "watch/ExeProbe.h"
#include "watch/ProcessPath.h"

namespace {
using Bytes = std::vector<uint8_t>;

// This test program's own image is built for the bitness of its pointers.
constexpr bool kThisProgramIsX64 = sizeof(void*) == 8;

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

TEST_F(ExeProbe, ProbingThisTestProgramAnswersItsOwnBitness) {
    bool x64 = !kThisProgramIsX64;
    ASSERT_TRUE(JudgeX64Exe(GetHostPath(), &x64));
    EXPECT_EQ(x64, kThisProgramIsX64) << (kThisProgramIsX64 ? "a 64-bit build" : "a 32-bit build");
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
    answer = 7;
    EXPECT_EQ(judge(GetHostPath().c_str(), &answer), 1);
    EXPECT_EQ(answer, kThisProgramIsX64 ? 1 : 0) << (kThisProgramIsX64 ? "a 64-bit build" : "a 32-bit build");
    answer = 7;
    EXPECT_EQ(judge(arm.c_str(), &answer), 0);
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(judge(nullptr, &answer), 0);
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(judge(x64.c_str(), nullptr), 0);
    FreeLibrary(dll);
}
}  // namespace

namespace {
// A header whose machine field sits right behind `headerOffset` + 4, in a
// file of exactly `size` bytes (the field cut off when it does not fit).
Bytes Crafted(uint32_t headerOffset, uint16_t machine, size_t size) {
    Bytes b(std::max<size_t>(size, 0x40), 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, headerOffset);
    const uint64_t at = uint64_t{headerOffset} + 4;
    if (at + 2 <= b.size()) Put16(b, static_cast<size_t>(at), machine);
    b.resize(size);
    return b;
}
}  // namespace

TEST_F(ExeProbe, CraftedHeadersThroughTheExport) {
    HMODULE dll = LoadLibraryW(L"OrvaneRun.dll");
    ASSERT_NE(dll, nullptr);
    auto judge = reinterpret_cast<ORV_BOOL (*)(const wchar_t*, ORV_BOOL*)>(
        reinterpret_cast<void*>(GetProcAddress(dll, "API_JudgeX64Exe")));
    ASSERT_NE(judge, nullptr);

    struct Row {
        std::string name;
        Bytes bytes;
        int result;  // 0, or 1 with x64
        bool x64;
    };
    std::vector<Row> rows;
    // Header offset 0 puts the machine field at bytes 4-5, inside the first
    // 64: only the header offset's own four bytes decide, and every file
    // shorter than 64 bytes is refused.
    const Bytes early = Crafted(0, 0x8664, 0x80);
    for (size_t n = 0; n <= 0x48; ++n)
        rows.push_back({"offset 0, length " + std::to_string(n), Bytes(early.begin(), early.begin() + n),
                        n >= 0x40 ? 1 : 0, true});
    // Header offset 0x40: the field is bytes 0x44-0x45, the last two of a
    // 0x46-byte file; one byte less leaves it straddling the end.
    const Bytes behind = Crafted(0x40, 0x014C, 0x50);
    for (size_t n = 0x40; n <= 0x50; ++n)
        rows.push_back({"offset 0x40, length " + std::to_string(n), Bytes(behind.begin(), behind.begin() + n),
                        n >= 0x46 ? 1 : 0, false});
    const size_t size = 0x200;
    struct OffsetRow {
        const char* name;
        uint32_t offset;
        int result;
    } offsets[] = {
        {"exactly fitting", size - 6, 1},
        {"straddling by one", size - 5, 0},
        {"at the signature's end", size - 4, 0},
        {"at the end", size, 0},
        {"past the end", 0x10000, 0},
        {"negative -1", 0xFFFFFFFFu, 0},
        {"negative -2", 0xFFFFFFFEu, 0},
        {"negative -4", 0xFFFFFFFCu, 0},
        {"lowest negative", 0x80000000u, 0},
        {"largest positive", 0x7FFFFFFFu, 0},
    };
    for (const OffsetRow& o : offsets)
        rows.push_back({std::string("offset ") + o.name, Crafted(o.offset, 0x8664, size), o.result, true});
    // Offsets whose field position wraps in 32 bits onto a planted x64
    // machine value near the start: still past the end.
    for (uint32_t offset : {0xFFFFFFFEu, 0xFFFFFFFFu}) {
        Bytes b = Crafted(offset, 0, size);
        Put16(b, static_cast<uint32_t>(offset + 4), 0x8664);
        rows.push_back({"wrapping offset " + std::to_string(offset), b, 0, false});
    }
    const uint16_t others[] = {0xAA64, 0x01C4, 0x0200, 0x0000, 0xFFFF, 0x4C01, 0x6486, 0x014D, 0x8665};
    for (uint16_t m : others) rows.push_back({"machine " + std::to_string(m), Crafted(0x80, m, size), 0, false});
    {
        Bytes b = Crafted(0x80, 0x8664, size);
        b[1] = 'z';
        rows.push_back({"signature Mz", b, 0, false});
    }

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const std::wstring path = Write((L"crafted" + std::to_wstring(i) + L".bin").c_str(), row.bytes);
        ORV_BOOL answer = 7;
        EXPECT_EQ(judge(path.c_str(), &answer), row.result);
        EXPECT_EQ(answer, row.result ? (row.x64 ? 1 : 0) : 7);
    }
    FreeLibrary(dll);
}
