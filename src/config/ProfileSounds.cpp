#include "config/ProfileSounds.h"

#include <mmsystem.h>

#include <new>

#include "config/SoundApi.h"
#include "frame/UniqueHandle.h"

namespace sounds {

namespace {
constexpr DWORD kPlayFlags = SND_ASYNC | SND_MEMORY;

// Asynchronous memory playback reads the image after PlaySoundW returns:
// stop it before an image goes away. Caller holds soundLock.
void StopPlaybackLocked(OrvMain& main) {
    for (const auto& image : main.soundImages) {
        if (image) {
            Sound().playSound(nullptr, nullptr, SND_PURGE);
            return;
        }
    }
}
}  // namespace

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

void LoadSounds(OrvMain& main, const std::wstring (&paths)[kImageCount]) {
    // Read outside soundLock: only the swap needs it.
    OrvMain::SoundImage fresh[kImageCount];
    for (int i = 0; i < kImageCount; ++i) fresh[i] = ReadWholeFile(paths[i]);
    LockGuard guard(main.soundLock);
    StopPlaybackLocked(main);
    for (int i = 0; i < kImageCount; ++i) {
        main.soundImages[i] = std::move(fresh[i]);
        main.soundPaths[i] = paths[i];
    }
}

void ReleaseSounds(OrvMain& main) {
    LockGuard guard(main.soundLock);
    StopPlaybackLocked(main);
    for (auto& image : main.soundImages) image.reset();
    for (auto& path : main.soundPaths) path.clear();
}

bool PlayProfileSound(OrvMain& main, int type) {
    LockGuard guard(main.soundLock);
    if (type >= kSwitchSound && type <= kSpecialSound) {
        const auto& image = main.soundImages[static_cast<size_t>(type - kSwitchSound)];
        if (image) Sound().playSound(reinterpret_cast<LPCWSTR>(image->data()), nullptr, kPlayFlags);
    } else {
        Sound().playSound(nullptr, nullptr, SND_PURGE);
    }
    return true;
}

}  // namespace sounds
