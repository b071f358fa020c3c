#pragma once
// Every key and mouse button event the system takes in, seen by low-level
// hooks before any window gets it: the check that each press the engine
// injected has its release, also when the window that took the press lost
// the front before the release reached a window (or reached none).
#include <windows.h>

#include <string>
#include <vector>

class InjectedInput {
public:
    InjectedInput() = default;
    ~InjectedInput() { Stop(); }
    InjectedInput(const InjectedInput&) = delete;
    InjectedInput& operator=(const InjectedInput&) = delete;

    // The hooks run on a thread of their own that does nothing but answer
    // them: a hook that answers late holds up every SendInput.
    bool Start();
    void Stop();
    // What the last event left down: "key 41", "button left".
    std::vector<std::string> StillDown() const;
    unsigned long Presses() const;
    unsigned long Releases() const;

private:
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
};
