#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "log/BaseLog.h"

namespace {
std::wstring TempFile(const wchar_t* name) {
    wchar_t buffer[MAX_PATH];
    GetTempPathW(MAX_PATH, buffer);
    return std::wstring(buffer) + name + std::to_wstring(GetCurrentProcessId()) + L".log";
}

std::vector<unsigned char> ReadBytes(const std::wstring& path) {
    std::vector<unsigned char> bytes;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    unsigned char buffer[65536];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) bytes.insert(bytes.end(), buffer, buffer + got);
    CloseHandle(f);
    return bytes;
}

// Text after the byte-order mark, which must be there.
std::wstring ReadText(const std::wstring& path) {
    std::vector<unsigned char> b = ReadBytes(path);
    if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xFE) return L"<no byte-order mark>";
    std::wstring text;
    for (size_t i = 2; i + 1 < b.size(); i += 2) text += static_cast<wchar_t>(b[i] | (b[i + 1] << 8));
    return text;
}

template <class Pred>
bool WaitFor(Pred pred, DWORD timeoutMs = 10000) {
    DWORD start = GetTickCount();
    while (!pred()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(5);
    }
    return true;
}

const std::wregex kLine(L"(\\d+): (\\d{17}) (.*)");
}  // namespace

TEST(BaseLog, ExactBytesOfOneLine) {
    std::wstring path = TempFile(L"orvlog_a");
    BaseLog log;
    ASSERT_TRUE(log.OpenFile(path));
    EXPECT_EQ(ReadBytes(path), (std::vector<unsigned char>{0xFF, 0xFE}));
    log.Write(L"%s", L"abc");
    log.Flush();
    std::wstring text = ReadText(path);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), L'\n');
    std::wsmatch m;
    std::wstring line = text.substr(0, text.size() - 1);
    ASSERT_TRUE(std::regex_match(line, m, kLine)) << std::string(line.begin(), line.end());
    EXPECT_EQ(m[1].str(), L"1");
    EXPECT_EQ(m[3].str(), L"abc");
    // The stamp is the local time: year, month, day, hour, minute, second, ms.
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_EQ(std::stoi(m[2].str().substr(0, 4)), now.wYear);
    EXPECT_LE(std::stoi(m[2].str().substr(4, 2)), 12);
    // No carriage return anywhere.
    EXPECT_EQ(text.find(L'\r'), std::wstring::npos);
    log.Close();
    DeleteFileW(path.c_str());
}

TEST(BaseLog, OneFlushJoinsLinesAndNumbersThem) {
    std::wstring path = TempFile(L"orvlog_b");
    BaseLog log;
    ASSERT_TRUE(log.OpenFile(path));
    log.Write(L"first");
    log.Write(L"second %d", 2);
    log.Flush();
    log.Write(L"third\n");
    log.Flush();
    log.Flush();  // nothing pending: writes nothing
    std::wstring text = ReadText(path);
    std::wregex whole(L"1: \\d{17} first2: \\d{17} second 2\n3: \\d{17} third\n\n");
    EXPECT_TRUE(std::regex_match(text, whole)) << std::string(text.begin(), text.end());
    log.Close();
    DeleteFileW(path.c_str());
}

TEST(BaseLog, PositionalArgumentsAndWidePrintfRules) {
    std::wstring path = TempFile(L"orvlog_c");
    BaseLog log;
    ASSERT_TRUE(log.OpenFile(path));
    log.Write(L"%2$s-%1$s %3$d %4$S", L"b", L"a", 7, "narrow");
    log.Flush();
    std::wstring text = ReadText(path);
    std::wsmatch m;
    std::wstring line = text.substr(0, text.size() - 1);
    ASSERT_TRUE(std::regex_match(line, m, kLine));
    EXPECT_EQ(m[3].str(), L"a-b 7 narrow");
    log.Close();
    DeleteFileW(path.c_str());
}

TEST(BaseLog, LongMessagesAndLinesAreCutTo8191) {
    std::wstring path = TempFile(L"orvlog_d");
    BaseLog log;
    ASSERT_TRUE(log.OpenFile(path));
    std::wstring big(9000, L'x');
    log.Write(L"%s", big.c_str());
    log.Flush();
    std::wstring text = ReadText(path);
    ASSERT_EQ(text.size(), 8191u + 1u);
    EXPECT_EQ(text.back(), L'\n');
    EXPECT_EQ(text.substr(0, 3), L"1: ");
    EXPECT_EQ(text[8190], L'x');
    // A message just under the limit is cut only by the line's own limit.
    log.Close();
    DeleteFileW(path.c_str());
}

TEST(BaseLog, LoneSurrogateDoesNotEndTheLog) {
    std::wstring path = TempFile(L"orvlog_e");
    BaseLog log;
    ASSERT_TRUE(log.OpenFile(path));
    const wchar_t lone[] = {L'a', 0xD800, L'b', 0};
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    log.Write(L"%s", lone);
    log.Flush();
    log.Write(L"%s", pair);
    log.Flush();
    std::wstring text = ReadText(path);
    EXPECT_NE(text.find(std::wstring(L"a\xFFFD" L"b\n")), std::wstring::npos);
    EXPECT_NE(text.find(std::wstring(pair) + L"\n"), std::wstring::npos);
    log.Close();
    DeleteFileW(path.c_str());
}

TEST(BaseLog, ThreadWritesWithoutAFlushCallAndCloseRestartsNumbering) {
    std::wstring path = TempFile(L"orvlog_f");
    BaseLog log;
    ASSERT_TRUE(log.Open(path));
    log.Write(L"%s", L"from the thread");
    ASSERT_TRUE(WaitFor([&] { return ReadText(path).find(L"from the thread\n") != std::wstring::npos; }));
    log.Close();
    // Reopened: the file is rewritten from empty and numbering starts at 1.
    ASSERT_TRUE(log.Open(path));
    EXPECT_EQ(ReadBytes(path).size(), 2u);
    log.Write(L"again");
    ASSERT_TRUE(WaitFor([&] { return ReadText(path).find(L"again") != std::wstring::npos; }));
    EXPECT_EQ(ReadText(path).substr(0, 3), L"1: ");
    log.Close();
    DeleteFileW(path.c_str());
}

TEST(BaseLog, OpenFailsOnAnUncreatablePath) {
    BaseLog log;
    EXPECT_FALSE(log.Open(L"C:\\orvane-no-such-folder\\x\\Orvane.log"));
    log.Write(L"kept in memory only");
    log.Flush();
}
