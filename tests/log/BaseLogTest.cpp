#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "log/BaseLog.h"
#include "support/Utf16File.h"
#include "support/WaitFor.h"

namespace {
const std::wregex kLine(L"(\\d+): (\\d{17}) (.*)");

// A log on a fresh temporary file, opened without its thread so that the
// tests decide when a flush happens.
class BaseLogFile : public testing::Test {
protected:
    void SetUp() override {
        wchar_t buffer[MAX_PATH];
        GetTempPathW(MAX_PATH, buffer);
        path = std::wstring(buffer) + L"orvane_log_" + std::to_wstring(GetCurrentProcessId()) + L".log";
        ASSERT_TRUE(log.OpenFile(path));
    }
    void TearDown() override {
        log.Close();
        DeleteFileW(path.c_str());
    }
    // Text after the byte-order mark, which must be there.
    std::wstring Text() const {
        bool bom = false;
        std::wstring text = ReadUtf16File(path, &bom);
        return bom ? text : L"<no byte-order mark>";
    }
    // The message of the single line in the file.
    std::wstring OnlyMessage() const {
        std::wstring text = Text();
        if (text.empty() || text.back() != L'\n') return L"<no line end>";
        std::wstring line = text.substr(0, text.size() - 1);
        std::wsmatch m;
        return std::regex_match(line, m, kLine) ? m[3].str() : L"<no line>";
    }
    std::wstring path;
    BaseLog log;
};
}  // namespace

TEST_F(BaseLogFile, ExactBytesOfOneLine) {
    EXPECT_EQ(ReadFileBytes(path), (std::vector<unsigned char>{0xFF, 0xFE}));
    log.Write(L"%s", L"abc");
    log.Flush();
    std::wstring text = Text();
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
    EXPECT_EQ(text.find(L'\r'), std::wstring::npos);
}

TEST_F(BaseLogFile, OneFlushJoinsLinesAndNumbersThem) {
    log.Write(L"first");
    log.Write(L"second %d", 2);
    log.Flush();
    log.Write(L"third\n");
    log.Flush();
    log.Flush();  // nothing pending: writes nothing
    std::wstring text = Text();
    std::wregex whole(L"1: \\d{17} first2: \\d{17} second 2\n3: \\d{17} third\n\n");
    EXPECT_TRUE(std::regex_match(text, whole)) << std::string(text.begin(), text.end());
}

TEST_F(BaseLogFile, PositionalArgumentsAndWidePrintfRules) {
    log.Write(L"%2$s-%1$s %3$d %4$S", L"b", L"a", 7, "narrow");
    log.Flush();
    EXPECT_EQ(OnlyMessage(), L"a-b 7 narrow");
}

TEST_F(BaseLogFile, LongMessagesAndLinesAreCutTo8191) {
    std::wstring big(9000, L'x');
    log.Write(L"%s", big.c_str());
    log.Flush();
    std::wstring text = Text();
    ASSERT_EQ(text.size(), 8191u + 1u);
    EXPECT_EQ(text.substr(0, 3), L"1: ");
    EXPECT_EQ(text[8190], L'x');
    EXPECT_EQ(text.back(), L'\n');
}

TEST_F(BaseLogFile, LoneSurrogateDoesNotEndTheLog) {
    const wchar_t lone[] = {L'a', 0xD800, L'b', 0};
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    log.Write(L"%s", lone);
    log.Flush();
    log.Write(L"%s", pair);
    log.Flush();
    std::wstring text = Text();
    EXPECT_NE(text.find(std::wstring(L"a\xFFFD" L"b\n")), std::wstring::npos);
    EXPECT_NE(text.find(std::wstring(pair) + L"\n"), std::wstring::npos);
}

TEST_F(BaseLogFile, ThreadWritesWithoutAFlushCallAndCloseRestartsNumbering) {
    log.Close();
    ASSERT_TRUE(log.Open(path));
    log.Write(L"%s", L"from the thread");
    ASSERT_TRUE(WaitFor([&] { return Text().find(L"from the thread\n") != std::wstring::npos; }));
    log.Close();
    // Reopened: the file is rewritten from empty and numbering starts at 1.
    ASSERT_TRUE(log.Open(path));
    EXPECT_EQ(ReadFileBytes(path).size(), 2u);
    log.Write(L"again");
    ASSERT_TRUE(WaitFor([&] { return Text().find(L"again") != std::wstring::npos; }));
    EXPECT_EQ(Text().substr(0, 3), L"1: ");
}

TEST(BaseLog, OpenFailsOnAnUncreatablePath) {
    BaseLog log;
    EXPECT_FALSE(log.Open(L"C:\\orvane-no-such-folder\\x\\Orvane.log"));
    // Without a file, writes stay in memory and flushes do nothing.
    log.Write(L"kept in memory only");
    log.Flush();
    EXPECT_EQ(GetFileAttributesW(L"C:\\orvane-no-such-folder"), INVALID_FILE_ATTRIBUTES);
}
