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

/* ---- Host words ------------------------------------------------------------
 *
 * The packed integer arguments of the configuration exports. Build them with
 * the macros below (all yield uint32_t) and pass them cast to int32_t: only
 * the bits count. Fields outside their width are cut to it; bits a layout
 * marks as ignored may hold anything.
 *
 * Trigger code (functions, joystick assignments):
 *   bits 0-3   sub-index: 1 positive half of an axis, 2 negative half;
 *              3..10 directions clockwise from up (3 up, 4 up-right, 5 right,
 *              6 down-right, 7 down, 8 down-left, 9 left, 10 up-left)
 *   bits 4-15  element class (the ORV_CLASS_* values, sub-index bits clear)
 *   bits 16-20 button number n of buttons 1..31 (class and sub-index 0)
 *   bits 24-28 second button family n (buttons of no input slot)
 */
#define ORV_CLASS_X        0xC010u /* sub-indices 1, 2 */
#define ORV_CLASS_Y        0xC020u
#define ORV_CLASS_Z        0x4030u
#define ORV_CLASS_RX       0xC040u
#define ORV_CLASS_RY       0xC050u
#define ORV_CLASS_RZ       0x4060u
#define ORV_CLASS_SLIDER0  0xC070u
#define ORV_CLASS_SLIDER1  0xC080u
#define ORV_CLASS_PAIR0    0xD210u /* sub-indices 3..10; also the pair code of API_UpdateAssignJoyPair */
#define ORV_CLASS_PAIR1    0xD220u
#define ORV_CLASS_HAT0     0xD240u /* sub-indices 3..10 */
#define ORV_CLASS_HAT1     0x6250u
#define ORV_CLASS_HAT2     0x6260u
#define ORV_CLASS_HAT3     0x6270u

#define ORV_SUB_POSITIVE   1u
#define ORV_SUB_NEGATIVE   2u
#define ORV_SUB_UP         3u
#define ORV_SUB_UP_RIGHT   4u
#define ORV_SUB_RIGHT      5u
#define ORV_SUB_DOWN_RIGHT 6u
#define ORV_SUB_DOWN       7u
#define ORV_SUB_DOWN_LEFT  8u
#define ORV_SUB_LEFT       9u
#define ORV_SUB_UP_LEFT    10u

#define ORV_TRIGGER(elementClass, subIndex) \
    (((uint32_t)(elementClass) & 0xFFF0u) | ((uint32_t)(subIndex) & 0xFu))
#define ORV_BUTTON(n) (((uint32_t)(n) & 0x1Fu) << 16)

/* Page words, in the order of API_AddPage and API_UpdatePage.
 *
 * padIndex word: the value as is; -1 none, 0..3 the joysticks of that ID
 *   start on this page. Other values act as -1.
 * Pair word (stick pair 0, then stick pair 1):
 *   bits 0-7   span, signed degrees -128..127 (stored in tenths)
 *   bits 8-15  diagonal, signed degrees (stored in tenths)
 *   bits 16-23 ignored
 *   bits 24-27 mode number: 1-2 sector, 3-6 diagonal, 7-10 sector-wide,
 *              0 and 11-15 off
 *   bits 28-31 ignored
 * hat8Way word: low byte; nonzero makes the eight hat codes match exact
 *   direction combinations.
 * Hold word: bits 0-15 hold time 1, bits 16-31 hold time 2 (milliseconds).
 * Threshold word: bits 0-7 threshold 1, bits 8-15 threshold 2, each the
 *   value on the 0..1000 scale divided by 10 (255 stands for 2550, which
 *   nothing reaches); bits 16-31 ignored.
 * Timing word: bits 0-15 output delay, bits 16-31 output period
 *   (milliseconds handed to every key and mouse action of the page).
 */
#define ORV_PAIR_MODE_OFF         0u
#define ORV_PAIR_MODE_SECTOR      1u
#define ORV_PAIR_MODE_DIAGONAL    3u
#define ORV_PAIR_MODE_SECTOR_WIDE 7u
#define ORV_PAIR_WORD(spanDegrees, diagonalDegrees, modeNumber) \
    (((uint32_t)(spanDegrees) & 0xFFu) | (((uint32_t)(diagonalDegrees) & 0xFFu) << 8) | \
     (((uint32_t)(modeNumber) & 0xFu) << 24))
#define ORV_HAT8WAY_WORD(on) ((uint32_t)((on) ? 1u : 0u))
#define ORV_HOLD_WORD(holdMs1, holdMs2) (((uint32_t)(holdMs1) & 0xFFFFu) | (((uint32_t)(holdMs2) & 0xFFFFu) << 16))
#define ORV_THRESHOLD_WORD(byte1, byte2) (((uint32_t)(byte1) & 0xFFu) | (((uint32_t)(byte2) & 0xFFu) << 8))
#define ORV_PAGE_TIMING_WORD(delayMs, periodMs) \
    (((uint32_t)(delayMs) & 0xFFFFu) | (((uint32_t)(periodMs) & 0xFFFFu) << 16))

/* Action word of a function: OR the fields together.
 *   bits 0-7   kind: 1 keys (each parameter a key set), 8 mouse (each
 *              parameter a mouse block); other values time and cycle but
 *              produce no output; 0 makes the function inert
 *   bits 8-11  output mode: 0 plain, 1 repeat, 2 toggle, 3 delayed stop,
 *              4 latch, 5 on release, 6 latch toggle, 7 latch on release,
 *              8 tap, 9 duty; 10-15 act as plain
 *   bit 12/13  condition 1/2 requires hold time 1/2 of the page
 *   bit 14/15  condition 1/2 requires threshold 1/2 of the page
 *   bit 16/17  condition 1/2 requires modifier button 1/2 held
 *   bit 18/19  step 1/2 (parameter 2/3) joins the press cycle
 *   bits 20-21 special step: 1..3 the special action belongs to step 0..2,
 *              0 never fires
 *   bits 22-23 special action: 1 press an element, 2 switch page, 3 launch
 *   bit 24     step and cycle sounds
 *   bit 25     special sound
 *   bits 26-27 acceleration curve minus 1 (curves 1..4)
 *   bit 28     the mouse action carries the position word's point
 *   bits 29-31 ignored
 */
#define ORV_KIND_KEYS  1u
#define ORV_KIND_MOUSE 8u
#define ORV_MODE_PLAIN              0u
#define ORV_MODE_REPEAT             1u
#define ORV_MODE_TOGGLE             2u
#define ORV_MODE_DELAYED_STOP       3u
#define ORV_MODE_LATCH              4u
#define ORV_MODE_ON_RELEASE         5u
#define ORV_MODE_LATCH_TOGGLE       6u
#define ORV_MODE_LATCH_ON_RELEASE   7u
#define ORV_MODE_TAP                8u
#define ORV_MODE_DUTY               9u
#define ORV_SPECIAL_NONE   0u
#define ORV_SPECIAL_PRESS  1u
#define ORV_SPECIAL_PAGE   2u
#define ORV_SPECIAL_LAUNCH 3u
#define ORV_ACTION_KIND(kind)        ((uint32_t)(kind) & 0xFFu)
#define ORV_ACTION_MODE(mode)        (((uint32_t)(mode) & 0xFu) << 8)
#define ORV_ACTION_HOLD1             (1u << 12)
#define ORV_ACTION_HOLD2             (1u << 13)
#define ORV_ACTION_THRESHOLD1        (1u << 14)
#define ORV_ACTION_THRESHOLD2        (1u << 15)
#define ORV_ACTION_MODIFIER1         (1u << 16)
#define ORV_ACTION_MODIFIER2         (1u << 17)
#define ORV_ACTION_CYCLE_STEP1       (1u << 18)
#define ORV_ACTION_CYCLE_STEP2       (1u << 19)
#define ORV_ACTION_SPECIAL_STEP(s)   (((uint32_t)(s) & 3u) << 20)
#define ORV_ACTION_SPECIAL(special)  (((uint32_t)(special) & 3u) << 22)
#define ORV_ACTION_STEP_SOUND        (1u << 24)
#define ORV_ACTION_SPECIAL_SOUND     (1u << 25)
#define ORV_ACTION_ACCELERATION(curve) ((((uint32_t)(curve) - 1u) & 3u) << 26)
#define ORV_ACTION_USE_POSITION      (1u << 28)

/* Link word of a function:
 *   bits 0-7   button number of modifier button 1 (0 none)
 *   bits 8-15  button number of modifier button 2 (0 none)
 *   bits 16-23 button number pressed by the "press" special action
 *   bits 24-31 page index switched to by the "page" special action
 */
#define ORV_LINK_WORD(modifier1Button, modifier2Button, targetButton, targetPage)               \
    (((uint32_t)(modifier1Button) & 0xFFu) | (((uint32_t)(modifier2Button) & 0xFFu) << 8) | \
     (((uint32_t)(targetButton) & 0xFFu) << 16) | (((uint32_t)(targetPage) & 0xFFu) << 24))

/* Step parameters 1..3 of a function.
 * Key kind: four virtual-key codes pressed together, byte 0 first, 0 none.
 * Mouse kind, a mouse block:
 *   bits 0-5   horizontal movement factor, signed -32..31
 *   bits 6-11  vertical movement factor, signed
 *   bits 12-17 horizontal wheel factor, signed
 *   bits 18-23 vertical wheel factor, signed
 *   bits 24-28 buttons held: left, middle, right, first extra, second extra
 *   bit 29     confine (read only with movement)
 *   bit 30     centre (read only with confine)
 *   bit 31     ignored
 * Other kinds: not stored.
 */
#define ORV_KEYS(vk0, vk1, vk2, vk3)                                                   \
    (((uint32_t)(vk0) & 0xFFu) | (((uint32_t)(vk1) & 0xFFu) << 8) | (((uint32_t)(vk2) & 0xFFu) << 16) | \
     (((uint32_t)(vk3) & 0xFFu) << 24))
#define ORV_MOUSE_BLOCK(moveX, moveY, wheelH, wheelV)                                             \
    (((uint32_t)(moveX) & 0x3Fu) | (((uint32_t)(moveY) & 0x3Fu) << 6) | (((uint32_t)(wheelH) & 0x3Fu) << 12) | \
     (((uint32_t)(wheelV) & 0x3Fu) << 18))
#define ORV_MOUSE_LEFT    (1u << 24)
#define ORV_MOUSE_MIDDLE  (1u << 25)
#define ORV_MOUSE_RIGHT   (1u << 26)
#define ORV_MOUSE_EXTRA1  (1u << 27)
#define ORV_MOUSE_EXTRA2  (1u << 28)
#define ORV_MOUSE_CONFINE (1u << 29)
#define ORV_MOUSE_CENTRE  (1u << 30)

/* Position word (mouse kind, with ORV_ACTION_USE_POSITION):
 *   bits 0-15 x + 1, bits 16-31 y + 1; 0 in a half means no position (-1),
 *   so ORV_NO_POSITION (0) carries none.
 */
#define ORV_NO_POSITION 0u
#define ORV_POSITION_WORD(x, y) ((((uint32_t)(x) + 1u) & 0xFFFFu) | ((((uint32_t)(y) + 1u) & 0xFFFFu) << 16))

/* Timing word of a function: bits 0-15 how long (ms) the trigger must stay
 * active before the function starts; bits 16-31 ignored. */
#define ORV_FUNCTION_TIMING_WORD(delayMs) ((uint32_t)(delayMs) & 0xFFFFu)

/* ---- Profiles and pages (gate started) ---------------------------------- */

/* Profiles are found by exact, case-sensitive name, the first match; an
 * index is a position in its list. A null text argument gives the failure
 * value (0, or -1 for the "Add" operations) and changes nothing. */

/* The profile used for programs without a process binding; a name that
 * matches no profile clears it. 1. */
ORV_API ORV_BOOL ORV_CALL API_InitialProfile(const wchar_t* name);
/* Makes the profile current; 0 when none has that name. */
ORV_API ORV_BOOL ORV_CALL API_SetProfile(const wchar_t* name);
/* Removes every profile; no profile is current afterwards. 1. */
ORV_API ORV_BOOL ORV_CALL API_ClearProfile(void);
/* 1 when a profile was removed; process bindings to it keep no profile. */
ORV_API ORV_BOOL ORV_CALL API_RemoveProfile(const wchar_t* name);
/* Index of the new profile; 0 when the name exists; -1 when the gate is closed.
 * The seven integers are the joystick input parameters; the four paths name
 * the profile-switch, step, cycle and special sounds. */
ORV_API int32_t ORV_CALL API_AddProfile(const wchar_t* name, const wchar_t* startPage, int32_t stickDeadZone,
                                        int32_t rightStickDeadZone, int32_t zDeadZone, int32_t axisSaturation,
                                        int32_t multiplier, int32_t rampStart, int32_t rampTime,
                                        const wchar_t* profileSoundPath, const wchar_t* stepSoundPath,
                                        const wchar_t* cycleSoundPath, const wchar_t* specialSoundPath);
/* 1 when the profile exists; renames it (no uniqueness check) and replaces
 * every setting. */
ORV_API ORV_BOOL ORV_CALL API_UpdateProfile(const wchar_t* name, const wchar_t* newName,
                                            const wchar_t* startPage, int32_t stickDeadZone,
                                            int32_t rightStickDeadZone, int32_t zDeadZone,
                                            int32_t axisSaturation, int32_t multiplier, int32_t rampStart,
                                            int32_t rampTime, const wchar_t* profileSoundPath,
                                            const wchar_t* stepSoundPath, const wchar_t* cycleSoundPath,
                                            const wchar_t* specialSoundPath);
/* Pages take the seven page words above; names need not be unique.
 * 1 when the profile exists; removes all its pages. */
ORV_API ORV_BOOL ORV_CALL API_ClearPage(const wchar_t* profileName);
/* 1 when a page of that name was removed (the first). */
ORV_API ORV_BOOL ORV_CALL API_RemovePage(const wchar_t* profileName, const wchar_t* pageName);
/* Index of the new page in its profile; -1 when the profile does not exist. */
ORV_API int32_t ORV_CALL API_AddPage(const wchar_t* profileName, const wchar_t* pageName, int32_t padIndexWord,
                                     int32_t pair0Word, int32_t pair1Word, int32_t hat8WayWord,
                                     int32_t holdWord, int32_t thresholdWord, int32_t timingWord);
/* 1 when the page exists; it takes the new name and words. */
ORV_API ORV_BOOL ORV_CALL API_UpdatePage(const wchar_t* profileName, const wchar_t* pageName,
                                         const wchar_t* newName, int32_t padIndexWord, int32_t pair0Word,
                                         int32_t pair1Word, int32_t hat8WayWord, int32_t holdWord,
                                         int32_t thresholdWord, int32_t timingWord);

/* ---- Functions (gate started) ------------------------------------------- */

/* Functions take a trigger code, the action and link words, three step
 * parameters, the position word, a launch code (API_GetLaunchCode) and the
 * function timing word. Functions with one trigger on a page are told apart
 * by their occurrence: 0 for the first in list order, 1 the second, ...
 * 1 when the page exists; removes all its functions. */
ORV_API ORV_BOOL ORV_CALL API_ClearFunction(const wchar_t* profileName, const wchar_t* pageName);
/* 1 when the occurrence-th function with that trigger was removed. */
ORV_API ORV_BOOL ORV_CALL API_RemoveFunction(const wchar_t* profileName, const wchar_t* pageName, int32_t code,
                                             int32_t occurrence);
/* Index of the new function in its page; -1 when the page does not exist. */
ORV_API int32_t ORV_CALL API_AddFunction(const wchar_t* profileName, const wchar_t* pageName, int32_t code,
                                         int32_t action, int32_t links, int32_t p1, int32_t p2, int32_t p3,
                                         int32_t position, int32_t launchCode, int32_t timing);
/* Changes the occurrence-th function with that trigger (the trigger itself
 * never changes). The key and mouse kinds replace the parameters (the mouse
 * kind also the position); other kinds keep the previous ones. With no such
 * occurrence a function is added and the result says whether it was. A
 * negative occurrence gives 0. */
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
