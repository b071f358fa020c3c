#pragma once
// An engine object that records what the watcher told it and what reached
// the host's profile-page callback and the sound device.
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "config/SoundApi.h"
#include "frame/Callbacks.h"
#include "main/OrvMain.h"
#include "support/ScopedSeam.h"

struct ProfilePageCall {
    std::wstring profile, second, third;
    bool operator==(const ProfilePageCall& o) const {
        return profile == o.profile && second == o.second && third == o.third;
    }
};

struct SoundCall {
    const void* sound;
    DWORD flags;
};

// Host callbacks and the sound seam, recorded while one test runs.
class HostRecord {
public:
    HostRecord() {
        std::lock_guard<std::mutex> g(Mutex());
        Pages().clear();
        Sounds().clear();
    }
    HostRecord(const HostRecord&) = delete;
    HostRecord& operator=(const HostRecord&) = delete;

    // Drops what was recorded so far.
    void Forget() {
        std::lock_guard<std::mutex> g(Mutex());
        Pages().clear();
        Sounds().clear();
    }
    std::vector<ProfilePageCall> PageCalls() {
        std::lock_guard<std::mutex> g(Mutex());
        return Pages();
    }
    std::vector<SoundCall> SoundCalls() {
        std::lock_guard<std::mutex> g(Mutex());
        return Sounds();
    }

private:
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<ProfilePageCall>& Pages() {
        static std::vector<ProfilePageCall> v;
        return v;
    }
    static std::vector<SoundCall>& Sounds() {
        static std::vector<SoundCall> v;
        return v;
    }
    static int32_t ORV_CALLBACK OnProfilePage(const wchar_t* a, const wchar_t* b, const wchar_t* c) {
        std::lock_guard<std::mutex> g(Mutex());
        Pages().push_back({a, b, c});
        return 0;
    }
    static BOOL WINAPI PlaySoundRecord(LPCWSTR sound, HMODULE, DWORD flags) {
        std::lock_guard<std::mutex> g(Mutex());
        Sounds().push_back({sound, flags});
        return TRUE;
    }
    ScopedSeam<decltype(SoundApi::playSound)> sound_{Sound().playSound, &PlaySoundRecord};
    ScopedSeam<decltype(CallbackRegistry::profilePage)> page_{Callbacks().profilePage, &OnProfilePage};
};

// Remembers the last foreground report the engine finished handling.
class ObservedEngine : public OrvMain {
public:
    explicit ObservedEngine(const JoySystem& joySystem = JoySystem::Default()) : OrvMain(joySystem) {}
    ~ObservedEngine() override { End(); }  // while the overrides below still exist

    void OnForeground(std::wstring exePath) override {
        const std::wstring path = exePath;
        OrvMain::OnForeground(std::move(exePath));
        std::lock_guard<std::mutex> g(mutex_);
        handled_ = path;
        ++handledCount_;
    }
    // How many reports the engine finished handling.
    int HandledCount() {
        std::lock_guard<std::mutex> g(mutex_);
        return handledCount_;
    }
    // The path of the last report the engine finished handling.
    std::wstring LastHandled() {
        std::lock_guard<std::mutex> g(mutex_);
        return handled_;
    }

private:
    std::mutex mutex_;
    std::wstring handled_;
    int handledCount_ = 0;
};
