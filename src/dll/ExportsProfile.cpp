// Profile and page exports: the started gate, then the operation.
#include "dll/ExportArgs.h"
#include "main/ExportCall.h"
#include "dll/Library.h"
#include "main/OrvMain.h"
#include "main/ProfileOps.h"
#include "orvane/OrvaneRun.h"

namespace {
ProfileSettings MakeSettings(const wchar_t* startPage, int32_t stickDeadZone, int32_t rightStickDeadZone,
                             int32_t zDeadZone, int32_t axisSaturation, int32_t multiplier, int32_t rampStart,
                             int32_t rampTime, const wchar_t* profileSound, const wchar_t* stepSound,
                             const wchar_t* cycleSound, const wchar_t* specialSound) {
    return ProfileSettings{startPage,
                           {stickDeadZone, rightStickDeadZone, zDeadZone, axisSaturation, multiplier, rampStart,
                            rampTime},
                           {profileSound, stepSound, cycleSound, specialSound}};
}
}  // namespace

extern "C" {

ORV_BOOL API_InitialProfile(const wchar_t* name) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && AllTexts({name}) && configops::InitialProfile(*engine, name);
}

ORV_BOOL API_SetProfile(const wchar_t* name) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && AllTexts({name}) && configops::SetProfile(*engine, name);
}

ORV_BOOL API_ClearProfile(void) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && configops::ClearProfile(*engine);
}

ORV_BOOL API_RemoveProfile(const wchar_t* name) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && AllTexts({name}) && configops::RemoveProfile(*engine, name);
}

int32_t API_AddProfile(const wchar_t* name, const wchar_t* startPage, int32_t stickDeadZone,
                       int32_t rightStickDeadZone, int32_t zDeadZone, int32_t axisSaturation, int32_t multiplier,
                       int32_t rampStart, int32_t rampTime, const wchar_t* profileSoundPath,
                       const wchar_t* stepSoundPath, const wchar_t* cycleSoundPath,
                       const wchar_t* specialSoundPath) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    if (!engine) return -1;
    if (!AllTexts({name, startPage, profileSoundPath, stepSoundPath, cycleSoundPath, specialSoundPath})) return -1;
    return configops::AddProfile(*engine, name,
                                 MakeSettings(startPage, stickDeadZone, rightStickDeadZone, zDeadZone,
                                              axisSaturation, multiplier, rampStart, rampTime, profileSoundPath,
                                              stepSoundPath, cycleSoundPath, specialSoundPath));
}

ORV_BOOL API_UpdateProfile(const wchar_t* name, const wchar_t* newName, const wchar_t* startPage,
                           int32_t stickDeadZone, int32_t rightStickDeadZone, int32_t zDeadZone,
                           int32_t axisSaturation, int32_t multiplier, int32_t rampStart, int32_t rampTime,
                           const wchar_t* profileSoundPath, const wchar_t* stepSoundPath,
                           const wchar_t* cycleSoundPath, const wchar_t* specialSoundPath) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    if (!engine ||
        !AllTexts({name, newName, startPage, profileSoundPath, stepSoundPath, cycleSoundPath, specialSoundPath}))
        return 0;
    return configops::UpdateProfile(*engine, name, newName,
                                    MakeSettings(startPage, stickDeadZone, rightStickDeadZone, zDeadZone,
                                                 axisSaturation, multiplier, rampStart, rampTime,
                                                 profileSoundPath, stepSoundPath, cycleSoundPath,
                                                 specialSoundPath));
}

ORV_BOOL API_ClearPage(const wchar_t* profileName) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && AllTexts({profileName}) && configops::ClearPage(*engine, profileName);
}

ORV_BOOL API_RemovePage(const wchar_t* profileName, const wchar_t* pageName) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && AllTexts({profileName, pageName}) && configops::RemovePage(*engine, profileName, pageName);
}

int32_t API_AddPage(const wchar_t* profileName, const wchar_t* pageName, int32_t padIndexWord, int32_t pair0Word,
                    int32_t pair1Word, int32_t hat8WayWord, int32_t holdWord, int32_t thresholdWord,
                    int32_t timingWord) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    if (!engine || !AllTexts({profileName, pageName})) return -1;
    return configops::AddPage(*engine, profileName, pageName,
                              MakePageWords(padIndexWord, pair0Word, pair1Word, hat8WayWord, holdWord,
                                            thresholdWord, timingWord));
}

ORV_BOOL API_UpdatePage(const wchar_t* profileName, const wchar_t* pageName, const wchar_t* newName,
                        int32_t padIndexWord, int32_t pair0Word, int32_t pair1Word, int32_t hat8WayWord,
                        int32_t holdWord, int32_t thresholdWord, int32_t timingWord) {
    const ExportCall call(__func__);
    OrvMain* engine = StartedGate();
    return engine && AllTexts({profileName, pageName, newName}) &&
           configops::UpdatePage(*engine, profileName, pageName, newName,
                                 MakePageWords(padIndexWord, pair0Word, pair1Word, hat8WayWord, holdWord,
                                               thresholdWord, timingWord));
}

}  // extern "C"
