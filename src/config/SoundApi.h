#pragma once
#include <windows.h>

// The one door to the sound device, so tests can see what was played. The
// default is the real PlaySoundW.
struct SoundApi {
    BOOL(WINAPI* playSound)(LPCWSTR sound, HMODULE module, DWORD flags);
};

SoundApi& Sound();
