#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "config/Records.h"

// The profile check: what in a profile cannot do what it says, found from
// the records alone. The rules and their codes are the ORV_CHECK_* of the
// public header. The caller holds OrvMain's lock; the findings are copies.

struct CheckFinding {
    int32_t code;
    std::wstring page;  // "" for the whole profile
    int32_t function;   // index in the page, -1 for the page or the profile
    std::wstring text;
};

// What the check needs besides the profile.
struct CheckContext {
    bool controllerScaled = false;     // some opened controller has a nonzero scale
    std::vector<uint32_t> launchCodes;  // of every process binding
};

std::vector<CheckFinding> CheckProfile(const Profile& profile, const CheckContext& context);
