#pragma once
#include <windows.h>

// Polls a condition until it holds or the generous time-out passes; tests
// that involve threads wait with this instead of sleeping a fixed time.
template <class Pred>
bool WaitFor(Pred pred, DWORD timeoutMs = 10000) {
    DWORD start = GetTickCount();
    while (!pred()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(2);
    }
    return true;
}
