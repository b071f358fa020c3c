#pragma once
#include <windows.h>
#include <xinput.h>

#include <cstdint>

#include "frame/ZeroFilled.h"
#include "pad_proxy/QueryLock.h"
#include "pad_proxy/SystemXInput.h"
#include "padmap/IntervalClock.h"
#include "padmap/OrvRunMap.h"

// Where the proxy's sound, debug texts and clock come from; the real calls
// by default, so tests can observe them. A null clock means the system's
// (see IntervalClock).
struct ProxyOutputs {
    BOOL(WINAPI* playSound)(LPCWSTR, HMODULE, DWORD) = nullptr;
    void(WINAPI* debugText)(LPCWSTR) = nullptr;
    DWORD(WINAPI* clock)() = nullptr;
    static ProxyOutputs System();
};

// The process-wide state of the pad proxy: the system library it forwards
// to and the read-only holder of the engine's pad section. Every export of
// the library calls one of these.
class PadProxy {
public:
    static constexpr wchar_t kSoundFile[] = L"C:\\Windows\\Media\\ding.wav";
    static constexpr DWORD kSoundFlags = 0x00020001;  // SND_ASYNC | SND_FILENAME
    static constexpr wchar_t kCreateText[] = L"OrvanePad: create map.\r\n";
    static constexpr wchar_t kReleaseText[] = L"OrvanePad: release map.\r\n";
    // While no engine runs, the section is looked for at most this often: a
    // failed open is a kernel call, too dear for every query of a game.
    static constexpr uint32_t kOpenRetryMs = 100;

    PadProxy() : outputs_(ProxyOutputs::System()) {}
    PadProxy(const PadProxy&) = delete;
    PadProxy& operator=(const PadProxy&) = delete;

    // Process attach: false when the system library cannot be loaded.
    bool Attach(HMODULE ownModule);
    // Process detach. `processEnding`: the other threads are gone, possibly
    // inside the lock, so it is not taken.
    void Detach(bool processEnding);

    void SetOutputs(const ProxyOutputs& outputs) {
        outputs_ = outputs;
        lastOpenTry_.SetClock(outputs.clock);
    }
    SystemXInput& System() { return system_; }

    DWORD GetState(DWORD userIndex, XINPUT_STATE* state);
    DWORD SetState(DWORD userIndex, XINPUT_VIBRATION* vibration);
    DWORD GetCapabilities(DWORD userIndex, DWORD flags, XINPUT_CAPABILITIES* caps);
    void Enable(BOOL enable);
    DWORD GetDSoundAudioDeviceGuids(DWORD userIndex, GUID* render, GUID* capture);
    DWORD GetBatteryInformation(DWORD userIndex, BYTE devType, XINPUT_BATTERY_INFORMATION* info);
    DWORD GetKeystroke(DWORD userIndex, DWORD reserved, XINPUT_KEYSTROKE* keystroke);
    DWORD GetAudioDeviceIds(DWORD userIndex, wchar_t* renderId, UINT* renderCount, wchar_t* captureId,
                            UINT* captureCount);
    DWORD Ordinal101(DWORD a, DWORD b, DWORD c);
    DWORD Ordinal102(DWORD a);
    DWORD Ordinal103(DWORD a);
    DWORD Ordinal104(DWORD a, DWORD b);
    DWORD Ordinal108(DWORD a, DWORD b, DWORD c, DWORD d);

    bool MapOpen() const { return mapOpen_; }

private:
    enum class MapChange { None, Opened, Released };
    // Under lock_: makes sure a holder exists and its view is open and alive.
    bool EnsureMap(MapChange& change);
    // Outside lock_: the sound and the debug text of an open or a release.
    void Announce(MapChange change);
    // Under lock_: ends the reads outside the lock, then closes the view.
    void CloseReadView(bool waitForReaders);

    ProxyOutputs outputs_;
    HMODULE ownModule_ = nullptr;
    SystemXInput system_;
    // Guards holder_, mapOpen_, the open retry and stale fields and the
    // holder's view: held for the map check and the copy of one slot only,
    // and not at all by a query that finds the view readable (below).
    QueryLock lock_;
    ZeroFilledPtr<OrvRunMap> holder_;
    bool mapOpen_ = false;
    volatile bool openTried_ = false;  // also read without lock_, by the query
    IntervalClock lastOpenTry_;
    // The heartbeat at which the last view was released: a section that is
    // still at that value is the dead one, kept alive by another process.
    bool staleValid_ = false;
    uint32_t staleHeartbeat_ = 0;
    // The query's way around lock_: while readView_ is set, the open view it
    // points to may be read without the lock by a query counted in readers_,
    // as long as no liveness check is due. Set under lock_ once the view is
    // open; cleared under lock_ before it is closed, which then waits for
    // the counted readers to leave (and abandons the view mapped when one
    // does not).
    PVOID volatile readView_ = nullptr;  // the holder's view, as a PadMap
    bool readerStranded_ = false;  // a close once gave up waiting for a reader
    volatile LONG readers_ = 0;
};
