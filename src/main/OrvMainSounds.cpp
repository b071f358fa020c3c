#include "main/OrvMain.h"

#include <mmsystem.h>

#include <new>

#include "config/SoundApi.h"
#include "frame/UniqueHandle.h"

// The four profile sounds: whole-file images in memory, played from there.

namespace {
constexpr DWORD kPlayFlags = SND_ASYNC | SND_MEMORY;
// Sound types kSwitchSound..kSpecialSound select images 0..3.
static_assert(kSpecialSound - kSwitchSound + 1 == OrvMain::kSoundImages, "one image per sound type");

// The whole file, or null when it cannot be opened, measured or read
// completely, or is empty.
OrvMain::SoundImage ReadWholeFile(const std::wstring& path) {
    if (path.empty()) return nullptr;
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return nullptr;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > MAXDWORD) return nullptr;
    OrvMain::SoundImage image;
    try {
        image = std::make_unique<std::vector<uint8_t>>(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    DWORD total = 0;
    const DWORD want = static_cast<DWORD>(size.QuadPart);
    while (total < want) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), image->data() + total, want - total, &got, nullptr) || got == 0) return nullptr;
        total += got;
    }
    return image;
}
}  // namespace

// Asynchronous memory playback reads the image after PlaySoundW returns:
// stop it before an image goes away. Caller holds soundLock.
void OrvMain::StopPlaybackLocked() {
    for (const auto& image : soundImages) {
        if (image) {
            Sound().playSound(nullptr, nullptr, SND_PURGE);
            return;
        }
    }
}

void OrvMain::LoadSounds(const std::wstring (&paths)[kSoundImages]) {
    // Read outside soundLock: only the swap needs it.
    SoundImage fresh[kSoundImages];
    for (int i = 0; i < kSoundImages; ++i) fresh[i] = ReadWholeFile(paths[i]);
    LockGuard guard(soundLock);
    StopPlaybackLocked();
    for (int i = 0; i < kSoundImages; ++i) {
        soundImages[i] = std::move(fresh[i]);
        soundPaths[i] = paths[i];
    }
}

void OrvMain::LoadSounds(const std::wstring& p1, const std::wstring& p2, const std::wstring& p3,
                         const std::wstring& p4) {
    const std::wstring paths[kSoundImages] = {p1, p2, p3, p4};
    LoadSounds(paths);
}

void OrvMain::ReleaseSounds() {
    LockGuard guard(soundLock);
    StopPlaybackLocked();
    for (auto& image : soundImages) image.reset();
    for (auto& path : soundPaths) path.clear();
}

bool OrvMain::PlayProfileSound(int type) {
    LockGuard guard(soundLock);
    if (type >= kSwitchSound && type <= kSpecialSound) {
        const auto& image = soundImages[static_cast<size_t>(type - kSwitchSound)];
        if (image) Sound().playSound(reinterpret_cast<LPCWSTR>(image->data()), nullptr, kPlayFlags);
    } else {
        Sound().playSound(nullptr, nullptr, SND_PURGE);
    }
    return true;
}
