// The engine's own lines in Orvane.log and the refusal reasons, through the
// shipped OrvaneRun.dll with virtual controllers: what a host author reads
// when something does not happen.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "VJoyDriver.h"
#include "support/HostWindow.h"
#include "support/OrvaneHost.h"
#include "support/TargetSession.h"
#include "support/Utf16File.h"
#include "support/WaitFor.h"

namespace {
// The cap the engine documents for its lines between two Begins.
constexpr int kLinesPerRun = 5000;
constexpr const wchar_t* kPage = L"main";
constexpr const wchar_t* kSecond = L"second";

const int32_t kPlain = static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) | ORV_ACTION_MODE(ORV_MODE_PLAIN));
// A keys function whose first step switches the page while it lasts.
const int32_t kPageWhileHeld = static_cast<int32_t>(ORV_ACTION_KIND(ORV_KIND_KEYS) |
                                                    ORV_ACTION_SPECIAL(ORV_SPECIAL_PAGE) | ORV_ACTION_SPECIAL_STEP(1));

class HostLog : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.Open());
        ASSERT_TRUE(driver.SetDeviceCount(2));
        ASSERT_TRUE(driver.Centre(0));
        host = std::make_unique<OrvaneHost>();
        ASSERT_TRUE(host->Complete());
        wchar_t folder[ORV_TEXT_BUFFER_CHARS] = {};
        host->API_GetUserFolder(folder);
        logPath = std::wstring(folder) + L"\\Orvane.log";
    }
    void TearDown() override {
        if (host && host->API_EndOrv) host->API_EndOrv();
        if (HasFailure()) printf("%ls\n", ReadUtf16File(logPath).c_str());
        host.reset();
        if (driver.IsOpen()) driver.Centre(0);
    }

    // The log's lines as written so far.
    std::vector<std::wstring> Lines() const {
        std::vector<std::wstring> lines;
        const std::wstring text = ReadUtf16File(logPath);
        size_t from = 0;
        for (size_t end; (end = text.find(L'\n', from)) != std::wstring::npos; from = end + 1)
            lines.push_back(text.substr(from, end - from));
        return lines;
    }
    // The message of each engine line ("engine: ..." without the number and
    // time stamp), in order.
    std::vector<std::wstring> EngineLines() const {
        static const std::wregex numbered(L"^\\d+: \\d{17} (engine: .*)$");
        std::vector<std::wstring> out;
        std::wsmatch m;
        for (const std::wstring& l : Lines())
            if (std::regex_match(l, m, numbered)) out.push_back(m[1]);
        return out;
    }
    size_t CountMatching(const std::wstring& pattern) const {
        const std::wregex re(pattern);
        size_t n = 0;
        for (const std::wstring& l : EngineLines())
            if (std::regex_match(l, re)) ++n;
        return n;
    }
    // Waits until an engine line matches the whole pattern.
    bool Logged(const std::wstring& pattern, DWORD timeoutMs = 10000) const {
        return WaitFor([&] { return CountMatching(pattern) > 0; }, timeoutMs);
    }

    VJoyDriver driver;
    std::unique_ptr<OrvaneHost> host;
    std::wstring logPath;
};
}  // namespace

TEST_F(HostLog, BeginAndEndShowEachStepAndEveryController) {
    ASSERT_TRUE(host->API_BeginOrv());
    EXPECT_TRUE(Logged(L"engine: begin ok ms=\\d+ report=ok:\\d+ booter=ok:\\d+ runtime=ok:\\d+ output=ok:\\d+ "
                       L"watcher=ok:\\d+ joystick=ok:\\d+ controllers=2"));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Logged(L"engine: controller found index=" + std::to_wstring(i) +
                           L" name=\"Orvane Virtual Pad " + std::to_wstring(i + 1) +
                           L"\" guid=\\{[0-9A-Fa-f-]+\\} xinput=[01] opened=1( xuser=\\w+)?"));
    }
    // One controller goes; the next enumeration says which.
    ASSERT_TRUE(driver.SetDeviceCount(1));
    EXPECT_TRUE(host->API_UpdateJoystick() || host->API_GetLastReason(nullptr, 0) == ORV_REASON_NO_CURRENT_PROFILE);
    EXPECT_TRUE(Logged(L"engine: controller lost name=\"Orvane Virtual Pad 2\" guid=\\{[0-9A-Fa-f-]+\\}"));
    EXPECT_EQ(CountMatching(L"engine: controller lost .*"), 1u);
    ASSERT_TRUE(host->API_EndOrv());
    EXPECT_TRUE(Logged(L"engine: end ok ms=\\d+ data=ok:\\d+ output=ok:\\d+ watcher=ok:\\d+ runtime=ok:\\d+ "
                       L"joystick=ok:\\d+ booter=ok:\\d+ report=ok:\\d+ dropped=0"));
    // An engine that is not running has no end to report.
    ASSERT_TRUE(host->API_EndOrv());
    host->API_Log(L"marker\n");
    ASSERT_TRUE(WaitFor([&] { return ReadUtf16File(logPath).find(L"marker") != std::wstring::npos; }));
    EXPECT_EQ(CountMatching(L"engine: end .*"), 1u);
}

TEST_F(HostLog, SwitchesRearmsPreviewAndRefusalsAreLoggedWithTheirCause) {
    TargetSession target;
    ASSERT_TRUE(target.Start());
    HostWindow window{{0, 0, 320, 240}};
    host->API_SetMainHWND(window.Window());
    ASSERT_TRUE(host->API_BeginOrv());
    for (const wchar_t* profile : {L"desk", L"game"}) {
        ASSERT_GE(host->API_AddProfile(profile, kPage, 0, 0, 0, 100, 100, 0, 0, L"", L"", L"", L""), 0);
        ASSERT_GE(host->API_AddPage(profile, kPage, -1, 0, 0, 0, 0, 0, 0), 0);
    }
    ASSERT_EQ(host->API_AddPage(L"game", kSecond, -1, 0, 0, 0, 0, 0, 0), 1);
    // Button 2 holds the second page; it has a function there too.
    ASSERT_GE(host->API_AddFunction(L"game", kPage, static_cast<int32_t>(ORV_BUTTON(2)), kPageWhileHeld,
                                    static_cast<int32_t>(ORV_LINK_WORD(0, 0, 0, 1)),
                                    static_cast<int32_t>(ORV_KEYS('P', 0, 0, 0)), 0, 0, ORV_NO_POSITION, 0, 0),
              0);
    ASSERT_GE(host->API_AddFunction(L"game", kSecond, static_cast<int32_t>(ORV_BUTTON(2)), kPlain, 0,
                                    static_cast<int32_t>(ORV_KEYS('Q', 0, 0, 0)), 0, 0, ORV_NO_POSITION, 0, 0),
              0);
    ASSERT_GE(host->API_AddProcess((ExeFolder() + L"target_window.exe").c_str(), L"Target", L"game"), 0);
    ASSERT_TRUE(host->API_InitialProfile(L"desk"));

    ASSERT_TRUE(host->API_SetProfile(L"desk"));
    EXPECT_TRUE(Logged(L"engine: profile name=\"desk\" cause=host"));
    EXPECT_TRUE(Logged(L"engine: rearm full profile=\"desk\" start=\"main\""));
    // A change on the light path.
    ASSERT_TRUE(host->API_SetAssignJoyLimit(0, 0, 1, 99, 100, 0, 0));
    EXPECT_TRUE(Logged(L"engine: rearm light profile=\"desk\""));

    // The bound program in front selects its profile by the binding and
    // ends the preview (on since Begin); the host's window in front
    // previews again. Only changes are logged.
    const std::wstring previewOff = L"engine: preview off program=\".*target_window\\.exe\"";
    ASSERT_TRUE(window.Front());
    ASSERT_TRUE(target.Front());
    EXPECT_TRUE(Logged(previewOff));
    EXPECT_TRUE(Logged(L"engine: profile name=\"game\" cause=binding binding=\"Target\" program=\".*target_window\\.exe\""));
    ASSERT_TRUE(window.Front());
    EXPECT_TRUE(Logged(L"engine: preview on program=\".*\""));
    ASSERT_TRUE(target.Front());
    EXPECT_TRUE(WaitFor([&] { return CountMatching(previewOff) == 2; }));

    // The page while the button is held, and back.
    ASSERT_TRUE(driver.SetButton(0, 2, true));
    EXPECT_TRUE(Logged(L"engine: page name=\"second\" profile=\"game\" joystick=-?\\d+ element=0x00020000"));
    ASSERT_TRUE(driver.SetButton(0, 2, false));
    EXPECT_TRUE(Logged(L"engine: page name=\"main\" profile=\"game\" joystick=-?\\d+ element=0x00020000"));

    // A refused call: its reason through the export and in the log.
    EXPECT_EQ(host->API_SetProfile(L"nobody"), 0);
    wchar_t text[ORV_TEXT_BUFFER_CHARS] = {};
    EXPECT_EQ(host->API_GetLastReason(text, ORV_TEXT_BUFFER_CHARS), ORV_REASON_UNKNOWN_PROFILE);
    EXPECT_STREQ(text, L"no profile has this name");
    EXPECT_TRUE(Logged(L"engine: refused API_SetProfile: 5 no profile has this name"));
    EXPECT_EQ(host->API_ControlOrv(1), 1);
    EXPECT_EQ(host->API_GetLastReason(nullptr, 0), ORV_REASON_NONE);
    target.Close(HasFailure());
}

TEST_F(HostLog, EngineLinesAreCappedPerRunAndHostLinesAreNot) {
    ASSERT_TRUE(host->API_BeginOrv());
    // A host that repeats a refused call for ever.
    const int calls = kLinesPerRun + 200;
    for (int i = 0; i < calls; ++i) host->API_SetProfile(L"nobody");
    host->API_Log(L"host line after the cap\n");
    ASSERT_TRUE(WaitFor([&] { return ReadUtf16File(logPath).find(L"host line after the cap") != std::wstring::npos; }));
    EXPECT_EQ(CountMatching(L"engine: dropped: more than 5000 engine lines in this run; .*"), 1u);
    // Every engine line of the run but the begin line counts.
    const size_t counted = EngineLines().size() - CountMatching(L"engine: begin .*") -
                           CountMatching(L"engine: dropped: .*");
    EXPECT_EQ(counted, static_cast<size_t>(kLinesPerRun));
    ASSERT_TRUE(host->API_EndOrv());
    EXPECT_TRUE(Logged(L"engine: end ok .* dropped=\\d+"));
    {
        const std::wregex end(L"engine: end ok .* dropped=(\\d+)");
        std::wsmatch m;
        for (const std::wstring& l : EngineLines())
            if (std::regex_match(l, m, end)) {
                EXPECT_GE(std::stoi(m[1]), 200);
            }
    }
    // The next run starts counting afresh.
    ASSERT_TRUE(host->API_BeginOrv());
    const size_t refusedBefore = CountMatching(L"engine: refused API_SetProfile: .*");
    host->API_SetProfile(L"nobody again");
    EXPECT_TRUE(WaitFor([&] { return CountMatching(L"engine: refused API_SetProfile: .*") == refusedBefore + 1; }));
}

TEST_F(HostLog, LastReasonIsPerThreadClearedBySuccessAndCutToTheBuffer) {
    // Before Begin every gated export is refused as such.
    EXPECT_EQ(host->API_GetJoystickCount(), -1);
    wchar_t text[ORV_TEXT_BUFFER_CHARS];
    EXPECT_EQ(host->API_GetLastReason(text, ORV_TEXT_BUFFER_CHARS), ORV_REASON_NOT_STARTED);
    EXPECT_STREQ(text, L"the engine is not started");
    ASSERT_TRUE(host->API_BeginOrv());
    EXPECT_EQ(host->API_GetLastReason(nullptr, 0), ORV_REASON_NONE);

    EXPECT_EQ(host->API_SetProfile(L"nobody"), 0);
    // Reading does not reset it; the text is cut and always terminated.
    const struct Cut {
        int32_t chars;
        const wchar_t* expected;
    } cuts[] = {{ORV_TEXT_BUFFER_CHARS, L"no profile has this name"}, {25, L"no profile has this name"},
                {24, L"no profile has this nam"}, {5, L"no p"}, {1, L""}};
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.chars);
        wchar_t buffer[ORV_TEXT_BUFFER_CHARS + 1];
        wmemset(buffer, L'#', ORV_TEXT_BUFFER_CHARS + 1);
        EXPECT_EQ(host->API_GetLastReason(buffer, c.chars), ORV_REASON_UNKNOWN_PROFILE);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(buffer[c.chars], L'#') << "written past the given size";
    }
    wchar_t untouched[4] = L"abc";
    EXPECT_EQ(host->API_GetLastReason(untouched, 0), ORV_REASON_UNKNOWN_PROFILE);
    EXPECT_STREQ(untouched, L"abc");

    // Another thread has its own: refused there, successful here, and
    // neither sees the other's.
    int32_t otherBefore = -1, otherAfter = -1;
    HANDLE refusedThere = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE succeededHere = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(refusedThere && succeededHere);
    std::thread other([&] {
        otherBefore = host->API_GetLastReason(nullptr, 0);
        host->API_AddPage(nullptr, kPage, -1, 0, 0, 0, 0, 0, 0);
        SetEvent(refusedThere);
        WaitForSingleObject(succeededHere, 10000);
        otherAfter = host->API_GetLastReason(nullptr, 0);
    });
    ASSERT_EQ(WaitForSingleObject(refusedThere, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(host->API_GetLastReason(nullptr, 0), ORV_REASON_UNKNOWN_PROFILE) << "the other thread's call reached here";
    EXPECT_EQ(host->API_GetJoystickCount(), 2);
    EXPECT_EQ(host->API_GetLastReason(nullptr, 0), ORV_REASON_NONE) << "a successful call clears the reason";
    SetEvent(succeededHere);
    other.join();
    CloseHandle(refusedThere);
    CloseHandle(succeededHere);
    EXPECT_EQ(otherBefore, ORV_REASON_NONE) << "a new thread starts with no reason";
    EXPECT_EQ(otherAfter, ORV_REASON_NULL_ARGUMENT) << "this thread's success reached the other";
}
