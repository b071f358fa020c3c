#include "pad_proxy/PadProxy.h"

#include <mmsystem.h>

#include <cstring>

#include "pad_proxy/SlotToXInput.h"

ProxyOutputs ProxyOutputs::System() {
    ProxyOutputs o;
    o.playSound = &PlaySoundW;
    o.debugText = &OutputDebugStringW;
    o.clock = nullptr;  // timeGetTime, with the system tick read first
    return o;
}

bool PadProxy::Attach(HMODULE ownModule) {
    ownModule_ = ownModule;
    return LoadSystemXInput(ownModule_, system_);
}

void PadProxy::Detach(bool processEnding) {
    if (!processEnding) lock_.Lock();
    // At process end the other threads are gone, some perhaps mid-read.
    if (holder_) CloseReadView(!processEnding);
    // A reader that did not leave may still ask the holder whether a check
    // is due: the holder then outlives the library's use of it.
    if (readerStranded_) static_cast<void>(holder_.release()); else holder_.reset();
    mapOpen_ = false;
    if (!processEnding) lock_.Unlock();
}

bool PadProxy::EnsureMap(MapChange& change) {
    change = MapChange::None;
    if (!holder_) {
        try {
            holder_ = MakeZeroFilled<OrvRunMap>();
        } catch (...) {
            return false;  // answered by the system library
        }
        holder_->SetClock(outputs_.clock);
    }
    if (!mapOpen_) {
        if (openTried_ && !lastOpenTry_.Passed(kOpenRetryMs)) return false;
        openTried_ = true;
        lastOpenTry_.Mark();
        if (!holder_->OpenMap()) return false;
        if (staleValid_ && holder_->Heartbeat() == staleHeartbeat_) {
            holder_->CloseMap();
            return false;
        }
        staleValid_ = false;
        mapOpen_ = true;
        InterlockedExchangePointer(&readView_, const_cast<PadMap*>(holder_->View()));
        change = MapChange::Opened;
        return true;
    }
    if (holder_->MapAlive()) return true;
    staleHeartbeat_ = holder_->LastHeartbeat();
    staleValid_ = true;
    CloseReadView(true);
    mapOpen_ = false;
    openTried_ = false;  // the next query looks for a returning engine at once
    change = MapChange::Released;
    return false;
}

namespace {
// A reader leaves within nanoseconds unless it was suspended or ended
// mid-read; this long it is waited for.
constexpr int kReaderWaitMs = 1000;
}  // namespace

void PadProxy::CloseReadView(bool waitForReaders) {
    InterlockedExchangePointer(&readView_, nullptr);
    bool left = true;
    if (waitForReaders) {
        for (int i = 0; readers_ != 0; ++i) {
            if (i >= 64 + kReaderWaitMs) {
                left = false;
                break;
            }
            if (i < 64) SwitchToThread(); else Sleep(1);
        }
    }
    // A reader still inside holds its own copy of the view pointer: the
    // abandoned view stays mapped (until the process ends) so that copy
    // stays readable.
    if (left) holder_->CloseMap(); else holder_->AbandonView();
    if (!left) readerStranded_ = true;
}

void PadProxy::Announce(MapChange change) {
    if (change == MapChange::Opened) {
        outputs_.playSound(kSoundFile, nullptr, kSoundFlags);
        outputs_.debugText(kCreateText);
    } else if (change == MapChange::Released) {
        outputs_.debugText(kReleaseText);
    }
}

DWORD PadProxy::GetState(DWORD userIndex, XINPUT_STATE* state) {
    if (!state) return ERROR_BAD_ARGUMENTS;
    PadSlot slot{};
    bool served = false;
    // Between liveness checks an open view is read without the lock: the
    // count keeps a closing thread from unmapping it under this read (both
    // steps are full barriers, so either the closer sees this reader or the
    // reader sees the view closing).
    // Without an engine, a query before the next look for one is forwarded
    // at once; a release seen late only puts that look off to the next query.
    InterlockedIncrement(&readers_);
    bool decided;
    // The view pointer is loaded once, after the count (a full barrier): a
    // closer that gives up waiting abandons the view but leaves it mapped,
    // so this copy stays readable however long the reader is held up.
    volatile PadMap* view = static_cast<volatile PadMap*>(
        InterlockedCompareExchangePointer(&readView_, nullptr, nullptr));
    if (view) {
        decided = !holder_->AliveCheckDue();
        if (decided && userIndex < kPadCount) {
            ReadSlotInto(view->slots[userIndex], slot);
            served = slot.disabled == 0;
        }
    } else {
        decided = openTried_ && !lastOpenTry_.Passed(kOpenRetryMs);
    }
    InterlockedDecrement(&readers_);
    if (!decided) {
        MapChange change;
        {
            QueryGuard guard(lock_);
            if (EnsureMap(change) && userIndex < kPadCount) {
                ReadSlotInto(holder_->View()->slots[userIndex], slot);
                served = slot.disabled == 0;
            }
        }
        Announce(change);
    }
    if (served) {
        // The virtual pad replaces the real one of its index.
        ToXInputState(slot, state);
        return ERROR_SUCCESS;
    }
    if (!system_.getState) return ERROR_DEVICE_NOT_CONNECTED;
    if (system_.getState(userIndex, state) != ERROR_SUCCESS) std::memset(state, 0, sizeof(*state));
    return ERROR_SUCCESS;
}

DWORD PadProxy::SetState(DWORD userIndex, XINPUT_VIBRATION* vibration) {
    if (!system_.setState) return ERROR_DEVICE_NOT_CONNECTED;
    if (system_.setState(userIndex, vibration) != ERROR_SUCCESS && vibration) {
        vibration->wLeftMotorSpeed = 0;
        vibration->wRightMotorSpeed = 0;
    }
    return ERROR_SUCCESS;
}

DWORD PadProxy::GetCapabilities(DWORD userIndex, DWORD flags, XINPUT_CAPABILITIES* caps) {
    if (!system_.getCapabilities) return ERROR_DEVICE_NOT_CONNECTED;
    DWORD result = system_.getCapabilities(userIndex, flags, caps);
    if (result == ERROR_SUCCESS) return ERROR_SUCCESS;
    if (flags != 0 && flags != XINPUT_FLAG_GAMEPAD) return result;
    if (caps) StandardCapabilities(caps);
    return ERROR_DEVICE_NOT_CONNECTED;
}

void PadProxy::Enable(BOOL enable) {
    if (system_.enable) system_.enable(enable);
}

DWORD PadProxy::GetDSoundAudioDeviceGuids(DWORD userIndex, GUID* render, GUID* capture) {
    if (!system_.getDSoundGuids) return ERROR_DEVICE_NOT_CONNECTED;
    system_.getDSoundGuids(userIndex, render, capture);
    return ERROR_SUCCESS;
}

DWORD PadProxy::GetBatteryInformation(DWORD userIndex, BYTE devType, XINPUT_BATTERY_INFORMATION* info) {
    if (!info) return ERROR_BAD_ARGUMENTS;
    if (!system_.getBattery) return ERROR_DEVICE_NOT_CONNECTED;
    if (system_.getBattery(userIndex, devType, info) != ERROR_SUCCESS) {
        info->BatteryType = BATTERY_TYPE_WIRED;
        info->BatteryLevel = BATTERY_LEVEL_FULL;
    }
    return ERROR_SUCCESS;
}

DWORD PadProxy::GetKeystroke(DWORD userIndex, DWORD reserved, XINPUT_KEYSTROKE* keystroke) {
    if (!system_.getKeystroke) return ERROR_DEVICE_NOT_CONNECTED;
    return system_.getKeystroke(userIndex, reserved, keystroke);
}

DWORD PadProxy::GetAudioDeviceIds(DWORD userIndex, wchar_t* renderId, UINT* renderCount,
                                  wchar_t* captureId, UINT* captureCount) {
    if (!system_.getAudioIds) return ERROR_DEVICE_NOT_CONNECTED;
    if (system_.getAudioIds(userIndex, renderId, renderCount, captureId, captureCount) != ERROR_SUCCESS) {
        if (renderCount) *renderCount = 0;
        if (captureCount) *captureCount = 0;
    }
    return ERROR_SUCCESS;
}

DWORD PadProxy::Ordinal101(DWORD a, DWORD b, DWORD c) {
    return system_.ordinal101 ? system_.ordinal101(a, b, c) : ERROR_DEVICE_NOT_CONNECTED;
}
DWORD PadProxy::Ordinal102(DWORD a) {
    return system_.ordinal102 ? system_.ordinal102(a) : ERROR_DEVICE_NOT_CONNECTED;
}
DWORD PadProxy::Ordinal103(DWORD a) {
    return system_.ordinal103 ? system_.ordinal103(a) : ERROR_DEVICE_NOT_CONNECTED;
}
DWORD PadProxy::Ordinal104(DWORD a, DWORD b) {
    return system_.ordinal104 ? system_.ordinal104(a, b) : ERROR_DEVICE_NOT_CONNECTED;
}
DWORD PadProxy::Ordinal108(DWORD a, DWORD b, DWORD c, DWORD d) {
    return system_.ordinal108 ? system_.ordinal108(a, b, c, d) : ERROR_DEVICE_NOT_CONNECTED;
}
