#pragma once
// The game probe run for one test: a game process with the pad proxy as
// its xinput1_3.dll, recording every change of pads 0 to 3.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/RecordLines.h"
#include "support/WaitFor.h"

class GameSession {
public:
    GameSession() = default;
    ~GameSession() { Close(); }
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Starts game_probe.exe from the test's folder, sampling every
    // `periodMs`; true once it has loaded its library.
    bool Start(int durationMs = 60000, int periodMs = 5) {
        path_ = TempRecordPath(L"game");
        if (!process_.Start(L"\"" + ExeFolder() + L"game_probe.exe\" \"" + path_ + L"\" --ms " +
                            std::to_wstring(durationMs) + L" --period " + std::to_wstring(periodMs)))
            return false;
        return WaitFor([&] { return !Lines().empty(); });
    }
    // Ends the game; prints the record first when `dump` is set.
    void Close(bool dump = false) {
        process_.Kill();
        if (dump)
            for (const RecordLine& l : Lines()) printf("  game: %lu %s\n", l.ms, l.text.c_str());
        if (!path_.empty()) DeleteFileW(path_.c_str());
        path_.clear();
    }

    std::vector<RecordLine> Lines() const { return ReadRecord(path_); }
    const std::wstring& RecordPath() const { return path_; }
    size_t LineCount() const { return Lines().size(); }

    // Whether every pad's latest record was written after line `from` and
    // matches pred(line, pad).
    template <class Pred>
    bool AllPads(Pred pred, size_t from = 0) const {
        std::vector<RecordLine> lines = Lines();
        for (int pad = 0; pad < 4; ++pad) {
            const std::string word = "pad=" + std::to_string(pad);
            const RecordLine* latest = nullptr;
            size_t at = 0;
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i].word == word) {
                    latest = &lines[i];
                    at = i;
                }
            if (!latest || at < from || !pred(*latest, pad)) return false;
        }
        return true;
    }

private:
    ChildProcess process_;
    std::wstring path_;
};
