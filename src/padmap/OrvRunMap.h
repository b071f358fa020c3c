#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "frame/ImplThread.h"
#include "padmap/IntervalClock.h"
#include "padmap/PadMap.h"

// Holder of the shared pad section. The engine opens it for writing and keeps
// it beating with its own 50 ms thread; the pad proxy opens a read-only view
// and never starts the thread. One class for both sides, so both agree on
// one layout and one close.
class OrvRunMap : private ImplThread<OrvRunMap> {
public:
    using Clock = DWORD(WINAPI*)();
    static constexpr uint32_t kHeartbeatMs = 50;
    static constexpr uint32_t kAliveCheckMs = 100;

    OrvRunMap();
    ~OrvRunMap() override;

    // Writer: creates or attaches to the section, clears it, starts the
    // heartbeat. On failure nothing stays open.
    bool OpenForWriting();
    // Reader: attaches read-only to a section the engine holds.
    bool OpenMap();
    // Reader: whether the writer still beats; reads the section at most once
    // per kAliveCheckMs.
    bool MapAlive();
    // Reader: whether MapAlive would read the section now. Safe beside a
    // MapAlive on another thread.
    bool AliveCheckDue() const { return lastCheck_.Passed(kAliveCheckMs); }
    // Both sides: heartbeat stopped first, then view and handle released.
    void CloseMap();
    // Reader: lets go of the section but leaves the view mapped, for when a
    // thread may still be reading it (the bytes stay until the process ends).
    void AbandonView();

    bool IsOpen() const { return view_ != nullptr; }
    bool HeartbeatRunning() const { return IsRunning(); }
    volatile PadMap* View() const { return view_; }
    uint32_t Heartbeat() const { return view_ ? view_->heartbeat : 0; }
    uint32_t LastHeartbeat() const { return lastHeartbeat_; }

    // Writer: one write event each, on the slot of joystick index joyId (-1
    // writes slot 0, outside -1..3 nothing). A field is stored only when it
    // differs; `packet` counts the event once, after the stores, when
    // anything changed. Values are truncated to the field's width; a trigger
    // at or below 0 is stored as 0. True when the slot changed.
    bool WriteThumbs(int joyId, int32_t lx, int32_t ly, int32_t rx, int32_t ry);
    // One stick's two fields (stick 0 left, 1 right), the other's untouched.
    bool WriteStickThumbs(int joyId, int stick, int32_t x, int32_t y);
    bool WriteTriggers(int joyId, int32_t left, int32_t right);
    bool WriteHats(int joyId, uint32_t hats);  // byte k = hat k
    bool WriteButtons(int joyId, uint32_t buttons);
    // Writer: the engine's on/off switch, all four slots at once.
    void SetDisabled(bool disabled);

    // The millisecond clock of the liveness check; timeGetTime by default.
    void SetClock(Clock clock) { lastCheck_.SetClock(clock); }

private:
    friend class ImplThread<OrvRunMap>;
    void OnThreadEvent() {}
    void OnThreadPeriod();
    void ClearFields();
    volatile PadSlot* SlotFor(int joyId) const;

    volatile PadMap* view_ = nullptr;
    HANDLE mapping_ = nullptr;  // owned; closed by CloseMap
    IntervalClock lastCheck_;  // reader: the last liveness check or the open
    uint32_t lastHeartbeat_ = 0;
};
