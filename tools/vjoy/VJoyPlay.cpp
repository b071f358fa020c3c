// vjoy_play: publishes virtual controllers and plays a script of timed
// changes on them (the syntax is in VJoyScript.h and README.md).
//
//   vjoy_play [--devices N] [--go-event NAME] [--delay MS] [--hold MS] <script file>
//
// --devices N      controllers published before the script starts (default 1)
// --go-event NAME  wait (up to 60 s) for this named event before playing, so a
//                  host can enumerate first
// --delay MS       wait this long after publishing (and after the go event)
//                  before playing, for a host that signals nothing
// --hold MS        keep the section this long after the last step (default 1000);
//                  the controllers vanish with this process
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VJoyDriver.h"
#include "VJoyScript.h"

int wmain(int argc, wchar_t** argv) {
    int devices = 1;
    DWORD holdMs = 1000;
    DWORD delayMs = 0;
    const wchar_t* goEvent = nullptr;
    const wchar_t* scriptPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        if (a == L"--devices" && i + 1 < argc) devices = _wtoi(argv[++i]);
        else if (a == L"--hold" && i + 1 < argc) holdMs = static_cast<DWORD>(_wtoi(argv[++i]));
        else if (a == L"--delay" && i + 1 < argc) delayMs = static_cast<DWORD>(_wtoi(argv[++i]));
        else if (a == L"--go-event" && i + 1 < argc) goEvent = argv[++i];
        else scriptPath = argv[i];
    }
    if (!scriptPath) {
        fwprintf(stderr, L"usage: vjoy_play [--devices N] [--go-event NAME] [--delay MS] [--hold MS] <script>\n");
        return 2;
    }
    std::ifstream file(scriptPath);
    if (!file) {
        fwprintf(stderr, L"vjoy_play: cannot read %ls\n", scriptPath);
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::vector<VJoyStep> steps;
    std::string error;
    if (!ParseVJoyScript(text.str(), steps, error)) {
        fprintf(stderr, "vjoy_play: %s\n", error.c_str());
        return 2;
    }
    VJoyDriver driver;
    if (!driver.Open() || !driver.SetDeviceCount(devices)) {
        fwprintf(stderr, L"vjoy_play: cannot publish the controllers\n");
        return 1;
    }
    printf("vjoy_play: ready, %d controller(s), %u step(s)\n", devices, static_cast<unsigned>(steps.size()));
    fflush(stdout);
    if (goEvent) {
        HANDLE go = CreateEventW(nullptr, TRUE, FALSE, goEvent);
        DWORD waited = go ? WaitForSingleObject(go, 60000) : WAIT_FAILED;
        if (go) CloseHandle(go);
        if (waited != WAIT_OBJECT_0) {
            fwprintf(stderr, L"vjoy_play: no go event\n");
            return 1;
        }
    }
    Sleep(delayMs);
    bool ok = PlayVJoyScript(driver, steps);
    printf("vjoy_play: played\n");
    fflush(stdout);
    Sleep(holdMs);
    return ok ? 0 : 1;
}
