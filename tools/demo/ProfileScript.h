#pragma once
// Profile files of the sample host: one configuration call per line, the
// export's name without "API_" and its arguments separated by blanks.
//
//   AddFunction "demo" "main" BUTTON(2) ACTION_KIND(KIND_KEYS) 0 KEYS(VK_SHIFT,'K') 0 0 NO_POSITION 0 0
//
// A text argument is in double quotes (\" and \\ escape), and $(folder) in it
// stands for the sample host's own folder. An integer argument is a number
// (decimal, or 0x hex up to 32 bits), a 'c' character (its code), one of the
// public header's ORV_ names without the prefix (constants and word macros,
// the macros called with comma-separated arguments), a VK_ key name, or
// several of these joined by '|'. Blanks may appear inside parentheses. '#'
// starts a comment outside quotes.
#include <cstdint>
#include <string>
#include <vector>

struct ProfileArg {
    bool isText = false;
    std::wstring text;
    int32_t value = 0;
};

struct ProfileCall {
    int line = 0;
    std::string name;  // e.g. "AddPage"
    std::vector<ProfileArg> args;
};

// Parses the whole text; on a fault, error names the line and nothing is
// returned in calls. Calls are checked against the supported exports and
// their argument kinds.
bool ParseProfileScript(const std::string& text, const std::wstring& folder, std::vector<ProfileCall>& calls,
                        std::string& error);

// The argument kinds of a supported call ('s' text, 'i' integer), or null.
const char* ProfileCallSignature(const std::string& name);
