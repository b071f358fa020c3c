/*
 * OrvaneRun: the controller-to-input engine, loaded by a host program.
 *
 * Every export has C linkage, an undecorated name and the cdecl calling
 * convention. Callbacks use stdcall and receive only 32-bit arguments.
 *
 * Gates, tested before anything else; a closed gate returns the failure value
 * and changes nothing:
 *   none    - works whenever the library is loaded;
 *   log     - does nothing while the log could not be opened;
 *   engine  - needs the engine object (always there while loaded);
 *   started - needs a successful API_BeginOrv not yet followed by API_EndOrv.
 * Failure values: 0 for ORV_BOOL results, -1 for API_GetJoystickCount and the
 * "Add" operations, 0 for API_GetLaunchCode.
 *
 * Text parameters are non-null, null-terminated UTF-16 strings; the library
 * copies them before use. Text results are copied whole, with their null, into
 * host buffers given without a size: the buffer must hold the value (folder
 * paths and product names are the longest, MAX_PATH + 8 is enough).
 * A boolean parameter is taken from its lowest byte.
 */
#ifndef ORVANE_ORVANERUN_H
#define ORVANE_ORVANERUN_H

#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef ORV_CALL
#define ORV_CALL __cdecl
#endif
#ifndef ORV_CALLBACK
#define ORV_CALLBACK __stdcall
#endif
#ifndef ORV_API
#ifdef ORVANE_BUILDING_RUN
#define ORV_API
#else
#define ORV_API __declspec(dllimport)
#endif
#endif

typedef uint8_t ORV_BOOL;   /* one byte: 0 or 1 */
typedef void* ORV_HWND;     /* a window handle (HWND) */

/* ---- Host callbacks (registered with the SetCBOn* exports) ------------- */

/* Start-up failure text; on the thread calling API_BeginOrv/API_UpdateJoystick. */
typedef int32_t(ORV_CALLBACK* OrvOnStatus)(const wchar_t* text);
/* Devices were added or removed; answer with API_UpdateJoystick. */
typedef int32_t(ORV_CALLBACK* OrvOnDeviceChange)(void);
/* Profile or page change: profile name, second and third text. */
typedef int32_t(ORV_CALLBACK* OrvOnProfilePage)(const wchar_t* profile, const wchar_t* second,
                                                const wchar_t* third);
/* Never raised by the engine; reachable through OnReport. */
typedef int32_t(ORV_CALLBACK* OrvOnReport)(int32_t value);
/* joyId, X, Y, Z, Rx, Ry, Rz, then the six averages (report thread). */
typedef int32_t(ORV_CALLBACK* OrvOnXYZRot)(int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx,
                                           int32_t ry, int32_t rz, int32_t avgX, int32_t avgY,
                                           int32_t avgZ, int32_t avgRx, int32_t avgRy, int32_t avgRz);
/* joyId, x0, y0, x1, y1, angle0, speed0, length0, angle1, speed1, length1. */
typedef int32_t(ORV_CALLBACK* OrvOnPair)(int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                         int32_t angle0, int32_t speed0, int32_t length0, int32_t angle1,
                                         int32_t speed1, int32_t length1);
/* joyId, slider0, slider1, average0, average1. */
typedef int32_t(ORV_CALLBACK* OrvOnSliderTrigger)(int32_t joyId, int32_t slider0, int32_t slider1,
                                                  int32_t average0, int32_t average1);
/* joyId, direction bits of hats 0..3, press values of hats 0..3. */
typedef int32_t(ORV_CALLBACK* OrvOnPov)(int32_t joyId, int32_t dir0, int32_t dir1, int32_t dir2,
                                        int32_t dir3, int32_t press0, int32_t press1, int32_t press2,
                                        int32_t press3);
/* joyId, held mask, 32 button states, 32 press values (valid during the call). */
typedef int32_t(ORV_CALLBACK* OrvOnButton)(int32_t joyId, uint32_t heldMask, const uint8_t* states,
                                           const int32_t* presses);
/* Previewed output: held virtual keys (ascending), speeds, wheels, absolute
 * target (-1 when none), held mouse buttons 0..4 (ascending). */
typedef int32_t(ORV_CALLBACK* OrvOnAction)(const wchar_t* profile, const wchar_t* page,
                                           const uint8_t* keys, int32_t keyCount, int32_t speedX,
                                           int32_t speedY, int32_t hWheel, int32_t vWheel, int32_t absX,
                                           int32_t absY, const uint8_t* buttons, int32_t buttonCount);
/* A program a function would launch while previewing. */
typedef int32_t(ORV_CALLBACK* OrvOnLaunch)(const wchar_t* profile, const wchar_t* page,
                                           const wchar_t* program);

/* Registration (gate none): stores the pointer, null included. */
ORV_API void ORV_CALL SetCBOnReport(OrvOnReport fn);
ORV_API void ORV_CALL SetCBOnStatus(OrvOnStatus fn);
ORV_API void ORV_CALL SetCBOnDeviceChange(OrvOnDeviceChange fn);
ORV_API void ORV_CALL SetCBOnProfilePage(OrvOnProfilePage fn);
ORV_API void ORV_CALL SetCBOnXYZRot(OrvOnXYZRot fn);
ORV_API void ORV_CALL SetCBOnPair(OrvOnPair fn);
ORV_API void ORV_CALL SetCBOnSliderTrigger(OrvOnSliderTrigger fn);
ORV_API void ORV_CALL SetCBOnPov(OrvOnPov fn);
ORV_API void ORV_CALL SetCBOnButton(OrvOnButton fn);
ORV_API void ORV_CALL SetCBOnAction(OrvOnAction fn);
ORV_API void ORV_CALL SetCBOnLaunch(OrvOnLaunch fn);

/* Trampolines (gate none): call the registered function and return its
 * result, or 0 when none is registered. The engine never calls these. */
ORV_API int32_t ORV_CALL OnReport(int32_t value);
ORV_API int32_t ORV_CALL OnStatus(const wchar_t* text);
ORV_API int32_t ORV_CALL OnDeviceChange(void);
ORV_API int32_t ORV_CALL OnProfilePage(const wchar_t* profile, const wchar_t* second, const wchar_t* third);
ORV_API int32_t ORV_CALL OnXYZRot(int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry,
                                  int32_t rz, int32_t avgX, int32_t avgY, int32_t avgZ, int32_t avgRx,
                                  int32_t avgRy, int32_t avgRz);
ORV_API int32_t ORV_CALL OnPair(int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t angle0,
                                int32_t speed0, int32_t length0, int32_t angle1, int32_t speed1,
                                int32_t length1);
ORV_API int32_t ORV_CALL OnSliderTrigger(int32_t joyId, int32_t slider0, int32_t slider1, int32_t average0,
                                         int32_t average1);
ORV_API int32_t ORV_CALL OnPov(int32_t joyId, int32_t dir0, int32_t dir1, int32_t dir2, int32_t dir3,
                               int32_t press0, int32_t press1, int32_t press2, int32_t press3);
ORV_API int32_t ORV_CALL OnButton(int32_t joyId, uint32_t heldMask, const uint8_t* states,
                                  const int32_t* presses);
ORV_API int32_t ORV_CALL OnAction(const wchar_t* profile, const wchar_t* page, const uint8_t* keys,
                                  int32_t keyCount, int32_t speedX, int32_t speedY, int32_t hWheel,
                                  int32_t vWheel, int32_t absX, int32_t absY, const uint8_t* buttons,
                                  int32_t buttonCount);
ORV_API int32_t ORV_CALL OnLaunch(const wchar_t* profile, const wchar_t* page, const wchar_t* program);

/* ---- Engine control ----------------------------------------------------- */

/* Gate engine. Starts every component; a failure is reported to the status
 * callback with its text and returns 0. Call API_EndOrv before trying again. */
ORV_API ORV_BOOL ORV_CALL API_BeginOrv(void);
/* Gate engine. Clears all configuration and stops everything; always 1. */
ORV_API ORV_BOOL ORV_CALL API_EndOrv(void);
/* Gate started. End, then Begin; returns Begin's result. */
ORV_API ORV_BOOL ORV_CALL API_UpdateOrv(void);
/* Gate started. Switches the mapping engine on or off; result of re-arming. */
ORV_API ORV_BOOL ORV_CALL API_ControlOrv(int on);
/* Gate started. Switches live reports to the host on or off; 1. */
ORV_API ORV_BOOL ORV_CALL API_ReportOrv(int on);
/* Gate started. Disarms the engine until API_ResumeOrv; 1. */
ORV_API ORV_BOOL ORV_CALL API_PauseOrv(void);
/* Gate started. Result of re-arming the profile. */
ORV_API ORV_BOOL ORV_CALL API_ResumeOrv(void);
/* Gate started. Drops reports to rest once, then re-arms; result of re-arming. */
ORV_API ORV_BOOL ORV_CALL API_ResetOrv(void);
/* Gate started. Removes every profile and process binding, resets the
 * joystick assignments; 1. */
ORV_API ORV_BOOL ORV_CALL API_ClearAllData(void);
/* Gate started. Plays the profile-switch sound on automatic switches; 1. */
ORV_API ORV_BOOL ORV_CALL API_ControlProfileSound(int on);
/* Gate started for the effect. Follow the foreground program; always 0. */
ORV_API ORV_BOOL ORV_CALL API_WatchProcess(int on);
/* Gate engine. The host's main window; kept until API_EndOrv. */
ORV_API void ORV_CALL API_SetMainHWND(ORV_HWND window);

/* ---- Joystick queries (gate started) ------------------------------------ */

ORV_API int32_t ORV_CALL API_GetJoystickCount(void);
ORV_API ORV_BOOL ORV_CALL API_GetJoystickInf(int32_t index, ORV_BOOL* attached, ORV_BOOL* isXInput,
                                             wchar_t* productName, wchar_t* productGuid);
ORV_API ORV_BOOL ORV_CALL API_UpdateJoystick(void);

/* ---- Joystick assignment (gate started) --------------------------------- */

ORV_API ORV_BOOL ORV_CALL API_SetAssignJoyLimit(int32_t index, int32_t joyId, int32_t deadZone,
                                                int32_t saturation, int32_t scale, int32_t rotation0,
                                                int32_t rotation1);
ORV_API ORV_BOOL ORV_CALL API_UpdateAssignJoyFunc(int32_t index, int32_t logicalCode, int32_t sourceCode);
ORV_API ORV_BOOL ORV_CALL API_ClearAssignJoyFunc(int32_t index);
ORV_API ORV_BOOL ORV_CALL API_UpdateAssignJoyPair(int32_t index, int32_t pairCode, int32_t xCode,
                                                  int32_t yCode);
ORV_API ORV_BOOL ORV_CALL API_ClearAssignJoyPair(int32_t index);

/* ---- Profiles and pages (gate started) ---------------------------------- */

ORV_API ORV_BOOL ORV_CALL API_InitialProfile(const wchar_t* name);
ORV_API ORV_BOOL ORV_CALL API_SetProfile(const wchar_t* name);
ORV_API ORV_BOOL ORV_CALL API_ClearProfile(void);
ORV_API ORV_BOOL ORV_CALL API_RemoveProfile(const wchar_t* name);
/* Index of the new profile; 0 when the name exists; -1 when the gate is closed. */
ORV_API int32_t ORV_CALL API_AddProfile(const wchar_t* name, const wchar_t* startPage, int32_t stickDeadZone,
                                        int32_t rightStickDeadZone, int32_t zDeadZone, int32_t axisSaturation,
                                        int32_t multiplier, int32_t rampStart, int32_t rampTime,
                                        const wchar_t* profileSoundPath, const wchar_t* stepSoundPath,
                                        const wchar_t* cycleSoundPath, const wchar_t* specialSoundPath);
ORV_API ORV_BOOL ORV_CALL API_UpdateProfile(const wchar_t* name, const wchar_t* newName,
                                            const wchar_t* startPage, int32_t stickDeadZone,
                                            int32_t rightStickDeadZone, int32_t zDeadZone,
                                            int32_t axisSaturation, int32_t multiplier, int32_t rampStart,
                                            int32_t rampTime, const wchar_t* profileSoundPath,
                                            const wchar_t* stepSoundPath, const wchar_t* cycleSoundPath,
                                            const wchar_t* specialSoundPath);
ORV_API ORV_BOOL ORV_CALL API_ClearPage(const wchar_t* profileName);
ORV_API ORV_BOOL ORV_CALL API_RemovePage(const wchar_t* profileName, const wchar_t* pageName);
ORV_API int32_t ORV_CALL API_AddPage(const wchar_t* profileName, const wchar_t* pageName, int32_t padIndexWord,
                                     int32_t pair0Word, int32_t pair1Word, int32_t hat8WayWord,
                                     int32_t holdWord, int32_t thresholdWord, int32_t timingWord);
ORV_API ORV_BOOL ORV_CALL API_UpdatePage(const wchar_t* profileName, const wchar_t* pageName,
                                         const wchar_t* newName, int32_t padIndexWord, int32_t pair0Word,
                                         int32_t pair1Word, int32_t hat8WayWord, int32_t holdWord,
                                         int32_t thresholdWord, int32_t timingWord);

/* ---- Functions (gate started) ------------------------------------------- */

ORV_API ORV_BOOL ORV_CALL API_ClearFunction(const wchar_t* profileName, const wchar_t* pageName);
ORV_API ORV_BOOL ORV_CALL API_RemoveFunction(const wchar_t* profileName, const wchar_t* pageName, int32_t code,
                                             int32_t occurrence);
ORV_API int32_t ORV_CALL API_AddFunction(const wchar_t* profileName, const wchar_t* pageName, int32_t code,
                                         int32_t action, int32_t links, int32_t p1, int32_t p2, int32_t p3,
                                         int32_t position, int32_t launchCode, int32_t timing);
ORV_API ORV_BOOL ORV_CALL API_UpdateFunction(const wchar_t* profileName, const wchar_t* pageName, int32_t code,
                                             int32_t occurrence, int32_t action, int32_t links, int32_t p1,
                                             int32_t p2, int32_t p3, int32_t position, int32_t launchCode,
                                             int32_t timing);

/* ---- Process bindings (gate started) ------------------------------------ */

ORV_API ORV_BOOL ORV_CALL API_ClearProcess(void);
ORV_API ORV_BOOL ORV_CALL API_RemoveProcess(const wchar_t* path);
ORV_API int32_t ORV_CALL API_AddProcess(const wchar_t* path, const wchar_t* displayName,
                                        const wchar_t* profileName);
ORV_API ORV_BOOL ORV_CALL API_UpdateProcess(const wchar_t* path, const wchar_t* displayName,
                                            const wchar_t* profileName);
/* 32-bit FNV-1 of the path's UTF-16LE bytes; 0 when the gate is closed. */
ORV_API uint32_t ORV_CALL API_GetLaunchCode(const wchar_t* path);

/* ---- Folders and log ---------------------------------------------------- */

/* Gate none: "<common application data>\Orvane", or ".\" when it fails. */
ORV_API void ORV_CALL API_GetDataFolder(wchar_t* folder);
/* Gate none: "<local application data>\Orvane", or ".\"; holds the log. */
ORV_API void ORV_CALL API_GetUserFolder(wchar_t* folder);
/* Gate log: one numbered, time-stamped line (wide printf rules, positional
 * arguments allowed, cut to 8191 characters). */
ORV_API void ORV_CALL API_Log(const wchar_t* format, ...);

/* ---- Executable probe (gate none) --------------------------------------- */

/* True when the file is a 32-bit or 64-bit x86 executable; isX64 tells which. */
ORV_API ORV_BOOL ORV_CALL API_JudgeX64Exe(const wchar_t* path, ORV_BOOL* isX64);

#ifdef __cplusplus
}
#endif

#endif /* ORVANE_ORVANERUN_H */
