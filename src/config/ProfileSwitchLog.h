#pragma once

struct Profile;

// The log line of a profile switch: cause "host", "binding", "default",
// "cleared" or "removed"; `binding` and `program` are written when not null.
// A null profile is the switch to none.
void LogProfileSwitch(const Profile* profile, const wchar_t* cause, const wchar_t* binding = nullptr,
                      const wchar_t* program = nullptr);
