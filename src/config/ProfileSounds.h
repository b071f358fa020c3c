#pragma once
#include <string>

#include "frame/OrvMain.h"

// The four profile sounds: whole-file images in memory, played from there.
namespace sounds {

// Sound types kSwitchSound..kSpecialSound select images 0..3.
constexpr int kImageCount = 4;
static_assert(kSpecialSound - kSwitchSound + 1 == kImageCount, "one image per sound type");

// The whole file, or null when it cannot be opened, measured or read
// completely, or is empty.
OrvMain::SoundImage ReadWholeFile(const std::wstring& path);

// Replaces the four images with the files' contents and records the paths.
void LoadSounds(OrvMain& main, const std::wstring (&paths)[kImageCount]);
// Stops playback, then frees the images and forgets their paths, so the
// next activation reads the files again even when the paths are the same.
void ReleaseSounds(OrvMain& main);
// Plays the image of a sound type when loaded; any other type stops playback.
bool PlayProfileSound(OrvMain& main, int type);

}  // namespace sounds
