#include "config/SoundApi.h"

#include <mmsystem.h>

SoundApi& Sound() {
    static SoundApi api{&PlaySoundW};
    return api;
}
