#pragma once
// The soak's other programs: the target window and the busy game, both
// writing records on the host's clock.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/RecordLines.h"
#include "support/WaitFor.h"

constexpr int kGameThreads = 8;

// The target window program and the game, both on the host's clock.
struct Helpers {
    ChildProcess target, game;
    std::wstring targetRecord, gameRecord;
    HWND targetWindow = nullptr;
    RECT client{};

    bool Start(DWORD gameMs) {
        targetRecord = TempRecordPath(L"soak_target");
        gameRecord = TempRecordPath(L"soak_game");
        if (!target.Start(L"\"" + ExeFolder() + L"target_window.exe\" \"" + targetRecord + L"\" --seconds 100000 --no-click-front --focus"))
            return false;
        if (!WaitFor([&] { return FindTarget("ready") != nullptr; })) return false;
        RecordLine ready = *FindTarget("ready");
        targetWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(ready.Number("hwnd", 16)));
        if (sscanf(ready.Value("client").c_str(), "%ld,%ld,%ld,%ld", &client.left, &client.top, &client.right,
                   &client.bottom) != 4)
            return false;
        if (!game.Start(L"\"" + ExeFolder() + L"game_probe.exe\" \"" + gameRecord + L"\" --ms " +
                        std::to_wstring(gameMs) + L" --threads " + std::to_wstring(kGameThreads)))
            return false;
        return WaitFor([&] { return !ReadRecord(gameRecord).empty(); });
    }
    const RecordLine* FindTarget(const char* word) {
        lines = ReadRecord(targetRecord);
        for (const RecordLine& l : lines)
            if (l.word == word) return &l;
        return nullptr;
    }
    // The game's latest line of that word, or an empty line.
    RecordLine LastGame(const char* word) const {
        RecordLine last;
        for (const RecordLine& l : ReadRecord(gameRecord))
            if (l.word == word) last = l;
        return last;
    }
    void Close() {
        if (targetWindow && IsWindow(targetWindow)) PostMessageW(targetWindow, WM_CLOSE, 0, 0);
        target.Wait(5000);
        target.Kill();
        game.Kill();
    }
    std::vector<RecordLine> lines;
};

