/*
 * OrvaneRun: the controller-to-input engine, loaded by a host program.
 *
 * A host loads OrvaneRun.dll, registers its callbacks (SetCBOn*), starts the
 * engine with API_BeginOrv, describes profiles, pages, functions, process
 * bindings and joystick assignments through the configuration exports, and
 * ends it with API_EndOrv. The host guide, share/doc/Orvane/host-guide.md in
 * the package, walks through a whole host.
 *
 * Calling convention. Every export has C linkage, an undecorated name and the
 * cdecl convention (ORV_CALL). Callbacks use stdcall (ORV_CALLBACK) and take
 * only 32-bit arguments and pointers; their int32_t result is ignored by the
 * engine. In 64 bits both conventions are the one x64 convention.
 *
 * Bitness. A host loads the engine of its own bitness: bin/OrvaneRun.dll
 * into a 32-bit host, bin/x64/OrvaneRun.dll into a 64-bit one, both with this
 * header and the same exports. The pad proxy follows the game's bitness, not
 * the host's: bin/OrvanePad.dll for 32-bit games, bin/x64/OrvanePad.dll for
 * 64-bit ones (API_JudgeX64Exe tells which), whichever engine runs.
 *
 * Gates. Each export tests its gate before anything else; a closed gate
 * returns the failure value and changes nothing:
 *   none    - works whenever the library is loaded;
 *   log     - does nothing while the log file could not be opened;
 *   engine  - needs the engine object, which exists while the library is
 *             loaded: works before API_BeginOrv;
 *   started - needs a successful API_BeginOrv not yet followed by
 *             API_EndOrv (or by the End half of API_UpdateOrv).
 * Failure values: 0 for ORV_BOOL results, -1 for API_GetJoystickCount, the
 * "Add" operations (which return an index) and API_CheckProfile, 0 for
 * API_GetLaunchCode. Why a call was refused: API_GetLastReason, right after
 * it on the same thread.
 *
 * Reconfiguration. Every configuration export runs under the engine's
 * configuration lock and then brings the running mapping in line, on one of
 * three paths (named with each export below):
 *   full  - the mapping is disarmed before the change (every active function
 *           stops, everything the engine holds pressed is released) and
 *           rebuilt from the current profile afterwards: joysticks go back
 *           to their start pages;
 *   light - active functions are released, the existing bindings stay and
 *           are re-armed: joysticks stay on the pages they are on;
 *   none  - the mapping is not touched.
 * While the engine is paused (API_PauseOrv) every path only edits the
 * configuration; API_ResumeOrv brings the mapping in line.
 *
 * Texts. Text parameters are non-null, null-terminated UTF-16 strings; the
 * library copies them before use and keeps no host pointer. A null text
 * gives the failure value and changes nothing. Text results are copied whole,
 * with their null, into host buffers given without a size: the buffer must
 * hold the value. Folder paths and product names are the longest; a buffer
 * of ORV_TEXT_BUFFER_CHARS characters always suffices.
 * A boolean parameter is taken from its lowest byte.
 *
 * Threads. Exports may be called from any host thread, API_EndOrv and
 * FreeLibrary included. The joystick input's hidden window is created by the
 * thread that calls API_BeginOrv, API_UpdateOrv or API_UpdateJoystick, and
 * the device change notice arrives through that thread's message
 * dispatching: start the engine on a thread that runs a message loop. Ended
 * from another thread, the engine hands the old window to its thread, which
 * destroys it at its next message dispatch.
 *
 * Callback rules. Callbacks run on engine threads (each callback type below
 * names its thread), often while the engine holds one of its locks, and
 * several may run at once on different threads. Inside any callback:
 *   - call only these exports: SetCBOn*, the On* trampolines, API_Log,
 *     API_GetDataFolder, API_GetUserFolder, API_GetLaunchCode,
 *     API_JudgeX64Exe, API_SetMainHWND, API_WatchProcess and the state
 *     queries (API_GetCurrentProfile, API_GetCurrentPage, API_IsPreview).
 *     Every other export would take a lock that the calling engine thread may already
 *     hold, or wait for the very thread the callback runs on: called there
 *     it refuses at once with its failure value (0, or -1 for
 *     API_GetJoystickCount, API_CheckProfile and the Add operations;
 *     API_EndOrv too returns 0)
 *     and changes nothing. The status callback is the exception: it runs on
 *     the host's own thread with no engine lock held, so the other exports
 *     work there, except API_BeginOrv, API_UpdateOrv and API_UpdateJoystick,
 *     which raise statuses themselves and refuse; so does the profile
 *     check's callback (ORV_CheckCallback);
 *   - do not wait for another thread that may be inside an export: no
 *     SendMessage to the host's window, no joining, no waiting on a lock the
 *     host holds around its own export calls. Post the work instead
 *     (PostMessage) and do it on the host's thread;
 *   - return quickly: the live-value callbacks hold up input reporting, the
 *     profile and page notices hold up the mapping or the configuration;
 *   - pointer arguments are valid only during the call: copy what you keep.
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
/* Characters of a text result buffer that holds any value: MAX_PATH + 8. */
#define ORV_TEXT_BUFFER_CHARS 268

/* ---- Host callbacks ---------------------------------------------------------
 *
 * Registered with the SetCBOn* exports (gate none): each stores the pointer,
 * null included, replacing the previous one; registration may happen at any
 * time, before or after API_BeginOrv, and survives API_EndOrv. The engine
 * reads the pointer each time it raises the callback; a callback replaced
 * while it runs finishes its current call. An unregistered callback is
 * skipped and its event is not kept.
 *
 * The live-value callbacks (OnXYZRot, OnPair, OnSliderTrigger, OnPov,
 * OnButton, OnAction, OnLaunch) run on the report thread, one after another,
 * while the report queue's lock is held. They are raised only while the
 * engine previews (the host's main window is in front, see API_SetMainHWND)
 * and reports are switched on (API_ReportOrv, API_ControlOrv, API_ResumeOrv,
 * API_ResetOrv; off after loading). Each kind is delivered at most once every
 * 100 ms with its latest values; values overwritten in between are never
 * seen. All joysticks share one report per kind: a pass carries the latest
 * event of whichever joystick moved last. When reports are switched off (or
 * the mapping paused or reset) every kind that had reported is delivered
 * once more with rest values: all 0, OnAction with empty names, no keys or
 * buttons and absX = absY = -1, OnLaunch with empty texts.
 *
 * Units: stick and axis values -1000..1000 (positive Y is down), press values
 * 0..1000, angles in tenths of a degree (0 right, 900 down, -900 up, +-1800
 * left). joyId is the joystick ID its assignment gave (API_SetAssignJoyLimit),
 * -1 until then; it is not the joystick's index.
 */

/* A start-up failure, with one of the texts "cannot start report thread.",
 * "cannot start program booter", "cannot start runtime.", "cannot start
 * key/mouse thread.", "cannot start watch thread.", "cannot start joystick
 * routine.". Runs on the host thread inside the call that failed:
 * API_BeginOrv, API_UpdateOrv, or API_UpdateJoystick (after it released the
 * configuration lock), with no engine lock held. */
typedef int32_t(ORV_CALLBACK* OrvOnStatus)(const wchar_t* text);

/* Game controllers were added or removed (WM_DEVICECHANGE with
 * DBT_DEVNODES_CHANGED; other device-change codes are not passed on). Runs on
 * the thread that started the joystick input (the caller of API_BeginOrv,
 * API_UpdateOrv or API_UpdateJoystick) while that thread dispatches its
 * messages, inside the engine's hidden window. Answer with API_UpdateJoystick,
 * but not from inside this callback (it destroys and re-creates that window):
 * post yourself a message and call it from your message loop. */
typedef int32_t(ORV_CALLBACK* OrvOnDeviceChange)(void);

/* Profile or page change, three kinds:
 *  - automatic switch to a process binding's profile while another program
 *    is in front: (profile name, its start page, the binding's display name);
 *  - automatic switch to the default profile (API_InitialProfile) while a
 *    program without binding is in front: (profile name, its start page, that
 *    program's path in device form, e.g. "\Device\HarddiskVolume1\...");
 *    both run on the foreground watcher thread once the switch is made, with
 *    no engine lock held; API_EndOrv stops that thread after 1 s, even in
 *    the middle of this callback;
 *  - page change while the engine previews: (profile name, page name, "").
 *    Runs on the thread that changed the page, holding the mapping lock: the
 *    joystick pump thread or the engine thread (a page-switch function), or a
 *    host thread inside the configuration or control call that (re)activated
 *    the profile. A page change while another program is in front is not
 *    reported. */
typedef int32_t(ORV_CALLBACK* OrvOnProfilePage)(const wchar_t* profile, const wchar_t* second,
                                                const wchar_t* third);

/* Never raised by the engine; only the OnReport trampoline calls it. */
typedef int32_t(ORV_CALLBACK* OrvOnReport)(int32_t value);

/* Axes (report thread): joyId; X, Y, Z, Rx, Ry, Rz, each -1000..1000 after
 * the stick rotation and scaled by the assignment's scale x the profile's
 * multiplier / 10000 (so 0 until API_SetAssignJoyLimit gives a scale); then
 * the running averages of the six axes, unscaled (value sum x 100 / window
 * milliseconds), for trend displays. */
typedef int32_t(ORV_CALLBACK* OrvOnXYZRot)(int32_t joyId, int32_t x, int32_t y, int32_t z, int32_t rx,
                                           int32_t ry, int32_t rz, int32_t avgX, int32_t avgY,
                                           int32_t avgZ, int32_t avgRx, int32_t avgRy, int32_t avgRz);

/* Stick pairs (report thread): joyId; x0, y0 of pair 0 (left stick by
 * default), scaled like OnXYZRot and not limited to +-1000; x1, y1 of pair 1
 * (right stick), scaled and limited; then per pair the angle (tenths of a
 * degree), the speed (length moved per millisecond since the previous poll)
 * and the length 0..1000. Angles and lengths are unscaled. */
typedef int32_t(ORV_CALLBACK* OrvOnPair)(int32_t joyId, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                         int32_t angle0, int32_t speed0, int32_t length0, int32_t angle1,
                                         int32_t speed1, int32_t length1);

/* Sliders (report thread): joyId, slider 0, slider 1 (-1000..1000,
 * unscaled), their running averages. XInput triggers arrive here, 0..1000. */
typedef int32_t(ORV_CALLBACK* OrvOnSliderTrigger)(int32_t joyId, int32_t slider0, int32_t slider1,
                                                  int32_t average0, int32_t average1);

/* Hats (report thread): joyId; the direction bits of hats 0..3 (ORV_POV_*,
 * a diagonal sets two bits); the press value 0..1000 of hats 0..3. */
typedef int32_t(ORV_CALLBACK* OrvOnPov)(int32_t joyId, int32_t dir0, int32_t dir1, int32_t dir2,
                                        int32_t dir3, int32_t press0, int32_t press1, int32_t press2,
                                        int32_t press3);
#define ORV_POV_UP    1u
#define ORV_POV_DOWN  2u
#define ORV_POV_LEFT  4u
#define ORV_POV_RIGHT 8u

/* Buttons (report thread): joyId; the held mask (bit j = button j + 1);
 * 32 button states (0 idle, 1 released in this poll, 2 pressed in this poll,
 * 3 held); 32 press values 0..1000. Both arrays are valid during the call. */
typedef int32_t(ORV_CALLBACK* OrvOnButton)(int32_t joyId, uint32_t heldMask, const uint8_t* states,
                                           const int32_t* presses);

/* The output the engine would produce, reported instead of injected while it
 * previews (report thread): current profile and page names; the held virtual
 * keys in ascending order and their count; the summed pointer speed
 * (speedX, speedY; 33000 is one pixel per millisecond) and wheel speeds
 * (hWheel, vWheel); the absolute pointer target (absX, absY, -1 when none); the held mouse buttons in
 * ascending order (0 left, 1 middle, 2 right, 3 first extra, 4 second extra)
 * and their count. */
typedef int32_t(ORV_CALLBACK* OrvOnAction)(const wchar_t* profile, const wchar_t* page,
                                           const uint8_t* keys, int32_t keyCount, int32_t speedX,
                                           int32_t speedY, int32_t hWheel, int32_t vWheel, int32_t absX,
                                           int32_t absY, const uint8_t* buttons, int32_t buttonCount);

/* A launch function fired while the engine previews (report thread): the
 * current profile and page names and the process binding's display name,
 * reported instead of starting the program. */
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

/* Trampolines (gate none): call the registered function on the calling
 * thread with exactly these arguments and return its result, or 0 when none
 * is registered. The engine never calls these; they let a host (or a script
 * bridge) reach its own registered functions through the library. */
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

/* Gate engine. Starts, in this order, the report thread, the program
 * launcher, the mapping engine with the shared pad section, the key and
 * mouse output, the foreground watcher and the joystick input (on this
 * thread, see Threads), then creates one joystick assignment per enumerated
 * controller with default values. 1 when everything started. On a failure
 * the status callback hears which part failed and the result is 0; the parts
 * that did start keep running: call API_EndOrv before trying again. A second
 * API_BeginOrv without API_EndOrv fails with "cannot start report thread."
 * and leaves the running engine as it is. */
ORV_API ORV_BOOL ORV_CALL API_BeginOrv(void);
/* Gate engine. Removes all configuration (profiles, pages, functions,
 * process bindings, joystick assignments), releases every key and mouse
 * button the engine holds down, stops every engine thread and resets the
 * flags (watch process on, profile sound off, not paused, main window
 * forgotten). Any thread may call it (see Threads). Also fine on an engine
 * that never started; always 1. The callback registry and the report
 * switch keep their state. */
ORV_API ORV_BOOL ORV_CALL API_EndOrv(void);
/* Gate started. API_EndOrv, then API_BeginOrv; returns Begin's result. All
 * configuration and the main window are gone afterwards: load them again. */
ORV_API ORV_BOOL ORV_CALL API_UpdateOrv(void);
/* Gate started. Switches the mapping on (nonzero) or off. Off: the mapping
 * stops (everything held is released), the live reports go to rest once and
 * stop, and games with OrvanePad get their real pads back. On: reports flow,
 * the virtual pads are served again and the current profile is re-armed.
 * Result: whether the current profile was armed (0 without a current profile,
 * or with one that has no page, although the switch took effect; 1 while
 * paused). Full path. */
ORV_API ORV_BOOL ORV_CALL API_ControlOrv(int on);
/* Gate started. Switches the live reports to the host on or off; switching
 * off delivers one rest report per kind that had reported. Kept across
 * API_EndOrv and API_BeginOrv. Always 1. */
ORV_API ORV_BOOL ORV_CALL API_ReportOrv(int on);
/* Gate started. Disarms the mapping (everything held is released) and
 * switches reports off until API_ResumeOrv. While paused, configuration
 * exports only edit the configuration. Always 1. */
ORV_API ORV_BOOL ORV_CALL API_PauseOrv(void);
/* Gate started. Ends a pause, switches reports on and re-arms the current
 * profile from the configuration as it now is (full path). Result as for
 * API_ControlOrv. */
ORV_API ORV_BOOL ORV_CALL API_ResumeOrv(void);
/* Gate started. Disarms the mapping, sends one rest report per kind that had
 * reported, switches reports on and re-arms the current profile (full path).
 * Result as for API_ControlOrv. */
ORV_API ORV_BOOL ORV_CALL API_ResetOrv(void);
/* Gate started. Removes every profile and process binding, leaves no current
 * profile, and resets each joystick assignment's remaps and pair sources. The
 * joystick IDs, limits and scales last given to API_SetAssignJoyLimit stay in
 * force. Stick pair 1 is not given back its right-stick sources here (see
 * API_ClearAssignJoyPair). The default profile name stays and matches again
 * once a profile of that name is added. Always 1. */
ORV_API ORV_BOOL ORV_CALL API_ClearAllData(void);
/* Gate started. Plays the current profile's switch sound when the engine
 * switches profiles by itself (foreground program); off after API_BeginOrv.
 * Always 1. */
ORV_API ORV_BOOL ORV_CALL API_ControlProfileSound(int on);
/* Gate started for the effect. Whether the engine switches profiles by
 * itself when another program comes to the front (on after API_BeginOrv).
 * Off, the foreground only decides preview. Always 0, whether or not the flag
 * was stored. */
ORV_API ORV_BOOL ORV_CALL API_WatchProcess(int on);
/* Gate engine; works before API_BeginOrv. The host's main window. While a
 * window of the host's own program is in front, the engine previews exactly
 * when that window is this one: it injects nothing, reports live values and
 * would-be output to the callbacks and tells the host of page changes; with
 * another window of the host in front (a dialog) it injects as for any other
 * program. A change of the window in front is noticed within one joystick
 * poll (the system's foreground notice, where it is raised, at once; a
 * look every 500 ms remains as the fallback), also between two windows of
 * the host's own program. Cleared by
 * API_EndOrv and API_UpdateOrv: set it again after them. */
ORV_API void ORV_CALL API_SetMainHWND(ORV_HWND window);
/* Gate engine: works before and after API_BeginOrv, and the value outlives
 * API_EndOrv and API_UpdateOrv. The joystick poll period in milliseconds, 1
 * to 15 (15 until set); a running joystick input polls on the new grid at
 * once. Ramps, re-reports, averages and every other time in the engine stay
 * in milliseconds, so results do not depend on the period. Below 15 the
 * first press and the release of a key or mouse action go out at once
 * instead of at the output's next tick. What the period trades: DirectInput
 * controllers signal their changes, so their input arrives at once at any
 * period and an idle one costs nothing extra; XInput pads have no such
 * signal and are read on every poll, so for them the period is the latency
 * (half of it on average) and a shorter one costs CPU time even at rest
 * (measured under Wine: about 3.5 % of a core more at 1 ms than at 15 ms,
 * 0.8 % at 4 ms). 0 for a period out of range
 * (ORV_REASON_INDEX_OUT_OF_RANGE); nothing changes then. */
ORV_API ORV_BOOL ORV_CALL API_SetPollPeriod(int32_t ms);

/* ---- Joystick queries (gate started) ------------------------------------ */

/* The number of game controllers enumerated at the last start of the
 * joystick input (API_BeginOrv, API_UpdateJoystick); -1 when not started.
 * Their indices 0..count-1 address the joystick exports. */
ORV_API int32_t ORV_CALL API_GetJoystickCount(void);
/* Describes controller `index`: attached (1 for every enumerated
 * controller), isXInput (an XInput pad, read through XInput), the product
 * name and the product GUID text ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}").
 * Any output pointer may be null. 0 for an index out of range (attached and
 * isXInput then get 0, the texts are untouched). */
ORV_API ORV_BOOL ORV_CALL API_GetJoystickInf(int32_t index, ORV_BOOL* attached, ORV_BOOL* isXInput,
                                             wchar_t* productName, wchar_t* productGuid);
/* Restarts the joystick input on this thread (see Threads) and enumerates
 * the controllers again: the answer to the device-change callback. Every
 * joystick assignment is recreated with default values (joystick ID -1, no
 * scale): set them again. Full path. Result: whether the current profile was
 * re-armed afterwards, so 0 without a current profile even when the restart
 * worked. A failing restart reports "cannot start joystick routine." to the
 * status callback and leaves no joystick. */
ORV_API ORV_BOOL ORV_CALL API_UpdateJoystick(void);

/* ---- Joystick assignment (gate started) ---------------------------------
 *
 * `index` is the controller's index (API_GetJoystickInf). Each export gives 0
 * for an index out of range (nothing changes) or a controller that did not
 * open; the assignment of such a controller takes what the call gives (the
 * values, the remap, the pair choice, or their removal) all the same, without
 * any effect on input.
 */

/* Sets a controller's joystick ID and limits (light path):
 *   joyId      -1, or 0..3: the virtual pad the controller drives and the
 *              pages of that pad (a page's padIndex word); -1 drives pad 0
 *              and the profile's start page; other values leave the
 *              controller out of the mapping and the virtual pads (its
 *              live values are still reported);
 *   deadZone   device dead zone, percent of full deflection;
 *   saturation percent of deflection that reads as full;
 *   scale      percent; stick and axis values are scaled by scale x the
 *              profile's multiplier / 10000;
 *   rotation0, rotation1  degrees turned on stick pair 0 (left stick) and
 *              pair 1 (right stick); positive values turn the readings
 *              counter-clockwise (90: pushing right reads as up).
 * Until this is called for a controller, its joyId is -1 and its scale 0:
 * its stick and axis values (OnXYZRot, OnPair coordinates, axis functions,
 * the virtual pad's sticks) stay 0, while pair angles and lengths, sliders,
 * hats and buttons already work. Its device dead zone and saturation start
 * at 1 and 99. 1 when stored. */
ORV_API ORV_BOOL ORV_CALL API_SetAssignJoyLimit(int32_t index, int32_t joyId, int32_t deadZone,
                                                int32_t saturation, int32_t scale, int32_t rotation0,
                                                int32_t rotation1);
/* Remaps an input element (full path): the element `logicalCode` reads the
 * physical element `sourceCode`. Both are trigger codes of one input each:
 * an axis half, a hat's up/down/left/right, or ORV_REMAP_BUTTON(1..32). A
 * second call for the same logical code replaces the first. 0 when a code
 * names no single input (pair codes, hat diagonals); the entry is stored all
 * the same. */
ORV_API ORV_BOOL ORV_CALL API_UpdateAssignJoyFunc(int32_t index, int32_t logicalCode, int32_t sourceCode);
/* Removes every remap of the controller: each input reads itself again.
 * No path. */
ORV_API ORV_BOOL ORV_CALL API_ClearAssignJoyFunc(int32_t index);
/* Chooses the axes a stick pair reads (full path): pairCode ORV_CLASS_PAIR0
 * or ORV_CLASS_PAIR1; xCode and yCode the positive half of an axis, e.g.
 * ORV_TRIGGER(ORV_CLASS_Z, ORV_SUB_POSITIVE). By default pair 0 reads X and
 * Y, pair 1 Rx and Ry. 0 for another pair code or a code with no input;
 * the entry is stored all the same. */
ORV_API ORV_BOOL ORV_CALL API_UpdateAssignJoyPair(int32_t index, int32_t pairCode, int32_t xCode,
                                                  int32_t yCode);
/* Forgets the controller's pair choices (no path): pair 0 reads X and Y
 * again, but pair 1 is left reading Ry on both of its axes. A host that uses
 * the right stick as a pair sets pair 1 again afterwards with
 * API_UpdateAssignJoyPair(index, ORV_CLASS_PAIR1, Rx positive, Ry positive). */
ORV_API ORV_BOOL ORV_CALL API_ClearAssignJoyPair(int32_t index);

/* ---- Host words ------------------------------------------------------------
 *
 * The packed integer arguments of the configuration exports. Build them with
 * the macros below (all yield uint32_t) and pass them cast to int32_t: only
 * the bits count. Fields outside their width are cut to it; bits a layout
 * marks as ignored may hold anything. The engine decodes a word when it is
 * stored.
 *
 * Trigger code: the input element a function reacts to, also the element
 * codes of the joystick assignment exports.
 *   bits 0-3   sub-index: ORV_SUB_POSITIVE / ORV_SUB_NEGATIVE, the half of an
 *              axis or slider (values of 1 and more, of -1 and less);
 *              ORV_SUB_UP .. ORV_SUB_UP_LEFT, a stick pair or hat direction,
 *              clockwise from up
 *   bits 4-15  element class (ORV_CLASS_*, given with the sub-index bits
 *              clear); a class only takes the sub-indices named beside it
 *   bits 16-20 button number n (ORV_BUTTON(n)); class and sub-index 0.
 *              Functions can be bound to buttons 1..24; codes of buttons
 *              25..31 bind nothing, and buttons 25..32 always pass through
 *              to the virtual pad
 *   bits 24-28 a second button family: accepted, but no controller input
 *              drives it, so a function on it never fires
 */
#define ORV_CLASS_X        0xC010u /* sub-indices 1, 2 */
#define ORV_CLASS_Y        0xC020u /* 1, 2; positive is down */
#define ORV_CLASS_Z        0x4030u /* 1, 2 */
#define ORV_CLASS_RX       0xC040u /* 1, 2 */
#define ORV_CLASS_RY       0xC050u /* 1, 2; positive is down */
#define ORV_CLASS_RZ       0x4060u /* 1, 2 */
#define ORV_CLASS_SLIDER0  0xC070u /* 1, 2; the left XInput trigger */
#define ORV_CLASS_SLIDER1  0xC080u /* 1, 2; the right XInput trigger */
#define ORV_CLASS_PAIR0    0xD210u /* 3..10; also the pair code of API_UpdateAssignJoyPair */
#define ORV_CLASS_PAIR1    0xD220u /* 3..10 */
#define ORV_CLASS_HAT0     0xD240u /* 3..10; diagonals only with the hat8Way page word */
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
/* A button as a remap code of API_UpdateAssignJoyFunc, buttons 1..32 (the
 * trigger field cannot hold 32). */
#define ORV_REMAP_BUTTON(n) (((uint32_t)(n) & 0x3Fu) << 16)

/* Page words, in the order of API_AddPage and API_UpdatePage.
 *
 * padIndex word: the value as is. -1: none. 0..3: controllers whose joystick
 *   ID is that value start on this page, with press states of their own,
 *   instead of the profile's start page (a later page with the same value
 *   wins). Other values act as -1.
 * Pair word (stick pair 0, then stick pair 1):
 *   bits 0-7   span, signed degrees -128..127
 *   bits 8-15  diagonal, signed degrees
 *   bits 16-23 ignored
 *   bits 24-27 mode number: 1-2 sector, 3-6 diagonal, 7-10 sector-wide,
 *              0 and 11-15 off
 *   bits 28-31 ignored
 *   A pair that is not off makes its stick a direction pad on this page (its
 *   ORV_CLASS_PAIR* codes fire; the X/Y or Rx/Ry axis functions of the page
 *   are not evaluated); off, the stick works as two axes. Sector and
 *   sector-wide behave alike: right and left are each span - diagonal wide,
 *   up and down 180 - span - diagonal, each diagonal direction `diagonal`
 *   (diagonals exist only when it is above 0). Span 90, diagonal 0: four
 *   90-degree directions; span 90, diagonal 45: eight 45-degree ones. The
 *   diagonal mode knows only the four diagonals; span 90 makes them the four
 *   quadrants.
 * hat8Way word: low byte; nonzero makes the eight hat codes match exact
 *   direction combinations; 0 lets a diagonal hat press its two main
 *   directions and the diagonal codes never fire.
 * Hold word: bits 0-15 hold time 1, bits 16-31 hold time 2 (milliseconds),
 *   used by the ORV_ACTION_HOLD* conditions.
 * Threshold word: bits 0-7 threshold 1, bits 8-15 threshold 2, each the
 *   value on the 0..1000 scale divided by 10 (255 stands for 2550, which
 *   nothing reaches); bits 16-31 ignored. A threshold condition holds while
 *   the element's value is at least the threshold.
 * Timing word: bits 0-15 output delay, bits 16-31 output period
 *   (milliseconds), handed to every key and mouse action of the page: the
 *   delay of the repeat and delayed-stop modes, the period of the repeat,
 *   toggle, tap and duty modes.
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
 *   bits 8-11  output mode (ORV_MODE_*); 10-15 act as plain
 *   bit 12/13  condition 1/2 requires hold time 1/2 of the page
 *   bit 14/15  condition 1/2 requires threshold 1/2 of the page
 *   bit 16/17  condition 1/2 requires modifier button 1/2 (link word) held
 *   bit 18/19  step 1/2 (parameter 2/3) joins the press cycle: successive
 *              presses walk through the parameters of the page's functions
 *              on this element
 *   bits 20-21 special step: 1..3 the special action belongs to step 0..2,
 *              0 never fires
 *   bits 22-23 special action: 1 press another button, 2 switch page while
 *              the step lasts, 3 launch the program of a process binding
 *   bit 24     step and cycle sounds
 *   bit 25     special sound
 *   bits 26-27 acceleration curve minus 1 (curves 1..4): mouse speed
 *              |v| + (curve - 1) x v x v / 1000 for element value v
 *   bit 28     the mouse action carries the position word's point
 *   bits 29-31 ignored
 * Steps: a function outputs step 0 (parameter 1); while condition 1 holds,
 * step 1 (parameter 2); while condition 2 holds, step 2 (parameter 3),
 * condition 2 winning. A condition is the conjunction of the requirements its
 * bits select and never holds with none selected. A function with a hold
 * requirement outputs nothing until the hold time has passed. A modifier
 * counts only when pressed while the function is already active (trigger
 * first, then the modifier); the modifier's own functions do not run
 * meanwhile, and a modifier pressed before the trigger is an ordinary
 * button. A step that carries a special action produces no keys.
 * Output modes:
 *   plain           output while the function is active
 *   repeat          down at once; after the page's output delay, up and down
 *                   every half output period while active
 *   toggle          up and down every half output period while active
 *   delayed stop    keeps the output for the page's output delay after the
 *                   release
 *   latch           keeps the output after the release, until the next press
 *                   is released
 *   on release      nothing on the press; output started and stopped on the
 *                   release
 *   latch toggle    latch, toggling as toggle does
 *   latch on release  on release, then latched
 *   tap             down, up after half the output period
 *   duty            each output period, down for value/1000 of it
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
 * Button numbers 1..24 are the buttons functions can be bound to; others
 * match nothing. A modifier bit of the action word without its button number
 * makes the function bind nothing.
 */
#define ORV_LINK_WORD(modifier1Button, modifier2Button, targetButton, targetPage)               \
    (((uint32_t)(modifier1Button) & 0xFFu) | (((uint32_t)(modifier2Button) & 0xFFu) << 8) | \
     (((uint32_t)(targetButton) & 0xFFu) << 16) | (((uint32_t)(targetPage) & 0xFFu) << 24))

/* Step parameters 1..3 of a function.
 * Key kind: four virtual-key codes pressed together, byte 0 first, 0 none.
 * Mouse kind, a mouse block:
 *   bits 0-5   horizontal movement factor, signed -32..31
 *   bits 6-11  vertical movement factor, signed (positive is down)
 *   bits 12-17 horizontal wheel factor, signed
 *   bits 18-23 vertical wheel factor, signed
 *   bits 24-28 buttons held: left, middle, right, first extra, second extra
 *   bit 29     confine: keep the pointer inside the window in front (read
 *              only with movement)
 *   bit 30     centre: the stick places the pointer around the centre of the
 *              window in front, and it returns there when the action stops
 *              (read only with confine)
 *   bit 31     ignored
 *   The pointer speed is the factor times the speed of the acceleration
 *   curve, in units of 1/33000 pixel per millisecond: factor 8 at full
 *   deflection moves about 240 pixels per second.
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

/* Position word (mouse kind, with ORV_ACTION_USE_POSITION): an absolute
 * pointer target in screen pixels.
 *   bits 0-15 x + 1, bits 16-31 y + 1; 0 in a half means no position (-1),
 *   so ORV_NO_POSITION (0) carries none.
 */
#define ORV_NO_POSITION 0u
#define ORV_POSITION_WORD(x, y) ((((uint32_t)(x) + 1u) & 0xFFFFu) | ((((uint32_t)(y) + 1u) & 0xFFFFu) << 16))

/* Timing word of a function: bits 0-15 how long (ms) the trigger must stay
 * active before the function starts (counted by the 100 ms engine thread);
 * bits 16-31 ignored. */
#define ORV_FUNCTION_TIMING_WORD(delayMs) ((uint32_t)(delayMs) & 0xFFFFu)

/* ---- Profiles and pages (gate started) ----------------------------------
 *
 * Profiles are found by exact, case-sensitive name, the first match; pages by
 * profile name and page name, likewise. An index is a position in its list:
 * the page index of the link word and of page switching is the page's
 * position in its profile.
 */

/* The profile the engine switches to when a program without a process
 * binding comes to the front; a name that matches no profile clears it.
 * No path. Always 1. */
ORV_API ORV_BOOL ORV_CALL API_InitialProfile(const wchar_t* name);
/* Makes the profile current and arms it (full path when it changes; the same
 * profile again changes nothing and gives 1). 0 when none has that name, and
 * also for a profile without pages, which is current all the same and arms
 * once a page is added. */
ORV_API ORV_BOOL ORV_CALL API_SetProfile(const wchar_t* name);
/* Removes every profile; no profile is current and the mapping stays
 * disarmed until one is made current. Process bindings are kept without
 * profile. Always 1. */
ORV_API ORV_BOOL ORV_CALL API_ClearProfile(void);
/* Removes the profile with its pages and functions (full path; the mapping
 * is rebuilt even when nothing was removed). Removing the current profile
 * leaves none current. Process bindings to it are kept without profile.
 * 1 when a profile was removed. */
ORV_API ORV_BOOL ORV_CALL API_RemoveProfile(const wchar_t* name);
/* Adds a profile without pages (full path); it does not become current.
 * Input parameters, applied to every controller while the profile is
 * current: stickDeadZone (X, Y), rightStickDeadZone (Rx, Ry), zDeadZone (Z,
 * Rz) and axisSaturation (those six axes), percent, a second stage after the
 * controller's own limits; multiplier, percent, with each controller's scale
 * (0 makes every stick and axis value 0); rampStart, the first value of a
 * button or hat press in percent of full (0: the smallest value, 1 of 1000;
 * 100 or more, or negative: full at once), and rampTime, milliseconds to
 * climb from there to full (0: full at the next poll). Sound files ("" for none), read whole when the profile is
 * applied: the profile-switch sound (API_ControlProfileSound), the step and
 * cycle sounds (ORV_ACTION_STEP_SOUND) and the special sound
 * (ORV_ACTION_SPECIAL_SOUND). Result: the new profile's index; 0 when the
 * name exists already (nothing is added; the first profile also has index 0,
 * so check names yourself); -1 when the gate is closed or a text is null. */
ORV_API int32_t ORV_CALL API_AddProfile(const wchar_t* name, const wchar_t* startPage, int32_t stickDeadZone,
                                        int32_t rightStickDeadZone, int32_t zDeadZone, int32_t axisSaturation,
                                        int32_t multiplier, int32_t rampStart, int32_t rampTime,
                                        const wchar_t* profileSoundPath, const wchar_t* stepSoundPath,
                                        const wchar_t* cycleSoundPath, const wchar_t* specialSoundPath);
/* Renames the profile (no uniqueness check; process bindings follow it) and
 * replaces every setting (light path; changed sound paths reload all four
 * files). 1 when the profile exists. */
ORV_API ORV_BOOL ORV_CALL API_UpdateProfile(const wchar_t* name, const wchar_t* newName,
                                            const wchar_t* startPage, int32_t stickDeadZone,
                                            int32_t rightStickDeadZone, int32_t zDeadZone,
                                            int32_t axisSaturation, int32_t multiplier, int32_t rampStart,
                                            int32_t rampTime, const wchar_t* profileSoundPath,
                                            const wchar_t* stepSoundPath, const wchar_t* cycleSoundPath,
                                            const wchar_t* specialSoundPath);
/* Pages take the seven page words above; their names need not be unique.
 * Removes all pages of the profile (full path). 1 when the profile exists. */
ORV_API ORV_BOOL ORV_CALL API_ClearPage(const wchar_t* profileName);
/* Removes the first page of that name (full path). 1 when one was removed. */
ORV_API ORV_BOOL ORV_CALL API_RemovePage(const wchar_t* profileName, const wchar_t* pageName);
/* Appends a page (full path): joysticks go back to their start pages. The
 * profile's start page is the first page named like its startPage, else
 * page 0. Index of the new page in its profile; -1 when the profile does not
 * exist. */
ORV_API int32_t ORV_CALL API_AddPage(const wchar_t* profileName, const wchar_t* pageName, int32_t padIndexWord,
                                     int32_t pair0Word, int32_t pair1Word, int32_t hat8WayWord,
                                     int32_t holdWord, int32_t thresholdWord, int32_t timingWord);
/* The first page of that name takes the new name and words (light path:
 * joysticks stay on their pages, active functions are released). 1 when the
 * page exists. */
ORV_API ORV_BOOL ORV_CALL API_UpdatePage(const wchar_t* profileName, const wchar_t* pageName,
                                         const wchar_t* newName, int32_t padIndexWord, int32_t pair0Word,
                                         int32_t pair1Word, int32_t hat8WayWord, int32_t holdWord,
                                         int32_t thresholdWord, int32_t timingWord);

/* ---- Functions (gate started) -------------------------------------------
 *
 * A function binds a trigger code on a page to up to three outputs (its step
 * parameters) and a special action. Functions take a trigger code, the action
 * and link words, three step parameters, the position word, a launch code
 * (API_GetLaunchCode, for the launch special action; 0 none) and the function
 * timing word. Functions on one element of a page are evaluated in list
 * order. Functions with one trigger on a page are told apart by their
 * occurrence: 0 for the first in list order, 1 the second, ... While a
 * function of an element is active (from the press that starts it until its
 * output ends; latched functions until they unlatch) the element is consumed:
 * the virtual pad shows a button, hat or slider at rest, and a stick at the
 * centre when any function of it, axis half or direction, is active. Inert
 * functions (kind 0) and press-cycle functions not at their turn consume
 * nothing.
 */

/* Removes all functions of the page (full path). 1 when the page exists. */
ORV_API ORV_BOOL ORV_CALL API_ClearFunction(const wchar_t* profileName, const wchar_t* pageName);
/* Removes the occurrence-th function with that trigger (full path, also when
 * nothing was removed). 1 when one was removed. */
ORV_API ORV_BOOL ORV_CALL API_RemoveFunction(const wchar_t* profileName, const wchar_t* pageName, int32_t code,
                                             int32_t occurrence);
/* Appends a function (full path). Index of the new function in its page; -1
 * when the page does not exist. A trigger no element has, or a modifier bit
 * without its button, gives an index all the same but never fires. */
ORV_API int32_t ORV_CALL API_AddFunction(const wchar_t* profileName, const wchar_t* pageName, int32_t code,
                                         int32_t action, int32_t links, int32_t p1, int32_t p2, int32_t p3,
                                         int32_t position, int32_t launchCode, int32_t timing);
/* Changes the occurrence-th function with that trigger (light path; the
 * trigger itself never changes: remove and add to move a function). The key
 * and mouse kinds replace the parameters (the mouse kind also the position);
 * other kinds keep the previous ones. With no such occurrence a function is
 * added (full path) and the result says whether it was. A negative
 * occurrence gives 0. */
ORV_API ORV_BOOL ORV_CALL API_UpdateFunction(const wchar_t* profileName, const wchar_t* pageName, int32_t code,
                                             int32_t occurrence, int32_t action, int32_t links, int32_t p1,
                                             int32_t p2, int32_t p3, int32_t position, int32_t launchCode,
                                             int32_t timing);

/* ---- Process bindings (gate started) ------------------------------------
 *
 * A binding ties a program to a profile: when the program comes to the
 * front, its profile becomes current (API_WatchProcess), and a launch
 * function whose launch code is the program's starts it. The path is a full
 * path with a drive letter, spelled as the system reports the running
 * program (the comparison is exact and case-sensitive); a path without a
 * drive device (relative, network) is refused. Bindings are found by path,
 * the first match.
 */

/* Removes every binding (full path). Always 1. */
ORV_API ORV_BOOL ORV_CALL API_ClearProcess(void);
/* Removes the first binding of that path (full path). 1 when one was
 * removed; 0 also for a refused path (nothing touched). */
ORV_API ORV_BOOL ORV_CALL API_RemoveProcess(const wchar_t* path);
/* Appends a binding (light path): displayName is what the host is told (the
 * profile notice, a previewed launch); profileName must name a profile. The
 * same path twice makes two bindings; the first counts. Index of the new
 * binding; -1 for an unknown profile or a refused path. */
ORV_API int32_t ORV_CALL API_AddProcess(const wchar_t* path, const wchar_t* displayName,
                                        const wchar_t* profileName);
/* Gives the first binding of that path a new display name, profile and
 * launch code (light path; its program path stays as first given). Without
 * such a binding one is added (full path) and the result says whether it
 * was. 0 for an unknown profile or a refused path. */
ORV_API ORV_BOOL ORV_CALL API_UpdateProcess(const wchar_t* path, const wchar_t* displayName,
                                            const wchar_t* profileName);
/* The launch code of a path, for the launch special action: the 32-bit FNV-1
 * hash of the path's UTF-16LE bytes exactly as given (offset basis
 * 0x811C9DC5, prime 0x01000193), so it matches only a binding added with the
 * same spelling. Nothing is looked up. 0 when the gate is closed or the path
 * is null. */
ORV_API uint32_t ORV_CALL API_GetLaunchCode(const wchar_t* path);

/* ---- Folders and log ---------------------------------------------------- */

/* Gate none: "<common application data>\Orvane", created when missing, or
 * ".\" when that fails. Nothing of the engine lives there: it is the place
 * for the host's shared files. */
ORV_API void ORV_CALL API_GetDataFolder(wchar_t* folder);
/* Gate none: "<local application data>\Orvane", created when missing, or
 * ".\"; holds the log "Orvane.log" and the controller cache "Orvane.ini". */
ORV_API void ORV_CALL API_GetUserFolder(wchar_t* folder);
/* Gate log: one numbered, time-stamped line in "Orvane.log", which is
 * rewritten each time the library loads. The format follows the wide printf
 * rules (%s takes a wide string), positional arguments allowed; the text is
 * cut to 8191 characters. A null format writes nothing. Written on a thread
 * of its own, so it is safe from callbacks. The engine writes its own lines,
 * "engine: <event> ...", to the same file (see the host guide). */
ORV_API void ORV_CALL API_Log(const wchar_t* format, ...);

/* ---- State queries (gate started) ---------------------------------------
 *
 * What the engine is doing now, for a host's display: the same facts the
 * profile and page notices tell, but at any time, also while another program
 * is in front. They read copies the engine keeps up to date whenever the
 * profile, a page or a name changes, under a lock of their own: they never
 * wait for a configuration call or the mapping, may be called from any
 * thread while the host edits, and work inside callbacks too.
 *
 * Name results: with `name` null or `chars` below 1 nothing is written and
 * the result is 0. Otherwise the name is copied with its null; a name longer
 * than chars - 1 characters is cut to that length (the result is still 1).
 * On a 0 result other than those, name[0] is set to 0.
 */

/* The current profile: the one API_SetProfile or the foreground watcher
 * (process binding, default profile) made current last, also while it has
 * no page yet and while the mapping is paused or switched off. 0 when no
 * profile is current. */
ORV_API ORV_BOOL ORV_CALL API_GetCurrentProfile(wchar_t* name, int32_t chars);
/* The page the joysticks of joyId are on, as the mapping last chose it (the
 * start page when it armed the profile, then every page switch):
 *   -1    the shared page: that of joysticks with ID -1 and of every ID whose
 *         pad has no page of its own; they share the start page and its page
 *         switches;
 *   0..3  the page of joysticks with that ID: their own when a page's
 *         padIndex word names that pad (the last such page at the start, then
 *         its own page switches), otherwise the shared page, as for -1.
 * 0 for other joyId values, without a current profile, for a current
 * profile without pages, and for one the mapping has not armed since it
 * became current (made current while paused). While the mapping is paused or
 * switched off the answer is the page the joysticks were on. */
ORV_API ORV_BOOL ORV_CALL API_GetCurrentPage(int32_t joyId, wchar_t* name, int32_t chars);
/* 1 while the engine previews: it injects nothing and reports to the
 * callbacks instead, because the host's main window (API_SetMainHWND) was in
 * front when the watcher last looked (every 500 ms). From API_BeginOrv until
 * the watcher's first look, about at once, it is 1 as well. 0 otherwise and
 * when the gate is closed. */
ORV_API ORV_BOOL ORV_CALL API_IsPreview(void);

/* ---- Profile check (gate started) ---------------------------------------
 *
 * API_CheckProfile looks at a profile as the engine would run it and reports
 * each configuration that cannot do what it says, one finding per callback.
 * The callback gets the finding's code (ORV_CHECK_*), the page name ("" for
 * a finding about the whole profile), the function's index in that page (the
 * index API_AddFunction returned; -1 for a finding about the page or the
 * profile) and a one-line English text naming the values concerned. Findings
 * come in order: the profile's first, then page by page, function by
 * function. A function that cannot fire at all (codes 4, 5 and the unset
 * modifier of 7) gets only that finding.
 *
 * The callback runs on the thread that called API_CheckProfile, after the
 * check, with no engine lock held; its arguments are copies valid during the
 * call. Every export works inside it except API_BeginOrv, API_UpdateOrv and
 * API_UpdateJoystick (as inside the status callback). Its result is ignored.
 */
typedef int32_t(ORV_CALLBACK* ORV_CheckCallback)(int32_t code, const wchar_t* page, int32_t functionIndex,
                                                 const wchar_t* text);

/* The rules, code and what each finds: */
/* The profile has no page: it cannot be armed (API_SetProfile gives 0). */
#define ORV_CHECK_NO_PAGES          1
/* The start page names no page of the profile: joysticks start on page 0. */
#define ORV_CHECK_START_PAGE        2
/* Two pages have the same padIndex 0..3: the later wins, so joysticks of that
 * ID never start on the earlier one (reported on the earlier page). */
#define ORV_CHECK_PAD_INDEX_TWICE   3
/* The trigger code names no element a controller drives: a button above 24
 * (or 0), the second button family, an axis or slider with a sub-index other
 * than 1 and 2, a pair or hat with one outside 3..10, any other class or
 * stray bits. */
#define ORV_CHECK_TRIGGER_NO_ELEMENT 4
/* The element exists but this page never evaluates it: X/Y (Rx/Ry) axis
 * halves on a page whose stick pair 0 (1) is on, pair directions while that
 * pair is off or missing from its layout (diagonals of a sector layout
 * without diagonal width, up/right/down/left of the diagonal layout), hat
 * diagonals without the hat8Way word. */
#define ORV_CHECK_TRIGGER_NOT_READ  5
/* An axis-half function (X, Y, Z, Rx, Ry, Rz) while every axis value is 0:
 * no controller has a nonzero scale from API_SetAssignJoyLimit, or the
 * profile's multiplier is 0. */
#define ORV_CHECK_AXES_AT_ZERO      6
/* A modifier bit of the action word whose modifier button is unset (the
 * function binds nothing), is the trigger's own button, or is above 24 (no
 * element to hold): its condition never holds. */
#define ORV_CHECK_MODIFIER          7
/* A kind other than 0, 1 (keys) and 8 (mouse): the function times and cycles
 * but produces no output. */
#define ORV_CHECK_KIND_NO_OUTPUT    8
/* A key or mouse step that is selected but empty, without a special action
 * on it: parameter 2 (3) with a condition 1 (2) bit or its press-cycle bit,
 * or parameter 1 when it is the only step or the cycle starts there. A mouse
 * block is empty without movement, wheel, buttons or position. */
#define ORV_CHECK_EMPTY_STEP        9
/* A parameter that holds output but whose step nothing selects: parameter 2
 * without a condition 1 requirement (hold, threshold, modifier) or cycle
 * bit, parameter 3 without a condition 2 one; the conditioned output belongs
 * in parameter 2 for condition 1 and in parameter 3 for condition 2. */
#define ORV_CHECK_WRONG_PARAMETER   10
/* A special action that never fires: special step 0, a function not of the
 * key kind (only key functions run special actions), a step nothing
 * selects, a press of button 0, above 24 or of the trigger's own button, a
 * launch code of 0 or of no process binding. */
#define ORV_CHECK_SPECIAL_NEVER     11
/* A page switch that never happens: the target page index names no page,
 * is the function's own page, or the switching element has no function on
 * the target page or a later one (give it one there; kind 0 will do). */
#define ORV_CHECK_PAGE_SWITCH       12

/* Checks the first profile of that name against the configuration as it is
 * now (pages, functions, process bindings, the controllers' scales). cb may
 * be null: the findings are only counted. Result: the number of findings (0
 * for a clean profile); -1 for an unknown profile, a null name, or a closed
 * gate (then cb is not called). No path: nothing changes. */
ORV_API int32_t ORV_CALL API_CheckProfile(const wchar_t* profile, ORV_CheckCallback cb);

/* ---- Refusal reasons (gate none) ----------------------------------------
 *
 * Every export except API_GetLastReason records, for the calling thread, why
 * it refused: ORV_REASON_NONE when the call succeeded, otherwise one of the
 * codes below. A refused call also writes the line
 * "engine: refused <export>: <code> <text>" to the log. Each thread sees its
 * own calls only; a callback's nested export calls do not change the reason
 * of the export that raised the callback.
 *
 *   code                            text
 *    0 ORV_REASON_NONE              "none"
 *    1 ORV_REASON_NOT_STARTED       "the engine is not started"
 *    2 ORV_REASON_STARTED           "the engine is already started"
 *    3 ORV_REASON_IN_CALLBACK       "called from inside a callback"
 *    4 ORV_REASON_NULL_ARGUMENT     "a required argument is null"
 *    5 ORV_REASON_UNKNOWN_PROFILE   "no profile has this name"
 *    6 ORV_REASON_UNKNOWN_PAGE      "the profile has no page of this name"
 *    7 ORV_REASON_NAME_TAKEN        "a profile of this name exists"
 *    8 ORV_REASON_NO_SUCH_FUNCTION  "no function has this trigger code and occurrence"
 *    9 ORV_REASON_INDEX_OUT_OF_RANGE "index out of range"
 *   10 ORV_REASON_CONTROLLER_NOT_OPEN "the controller did not open"
 *   11 ORV_REASON_CODE_NEVER_FIRES  "the code names no input: it can never fire"
 *   12 ORV_REASON_BAD_CODE          "not a code of the kind this call takes"
 *   13 ORV_REASON_NO_DRIVE_PATH     "the path names no drive"
 *   14 ORV_REASON_NO_SUCH_BINDING   "no process binding has this path"
 *   15 ORV_REASON_NOT_EXECUTABLE    "not a readable x86 executable"
 *   16 ORV_REASON_START_FAILED      "a start step failed (see the log's begin line)"
 *   17 ORV_REASON_NO_CURRENT_PROFILE "no profile is current: nothing to arm"
 *   18 ORV_REASON_PROFILE_HAS_NO_PAGE "the current profile has no page: nothing to arm"
 *
 * Codes 17 and 18 come with the 0 of API_ControlOrv, API_ResumeOrv,
 * API_ResetOrv, API_SetProfile and API_UpdateJoystick, whose change is made
 * all the same: only the mapping stays unarmed. API_AddFunction stores any
 * trigger code, action kind and parameter it is given; it refuses only an
 * unknown profile or page or a null name. */
#define ORV_REASON_NONE                  0
#define ORV_REASON_NOT_STARTED           1
#define ORV_REASON_STARTED               2
#define ORV_REASON_IN_CALLBACK           3
#define ORV_REASON_NULL_ARGUMENT         4
#define ORV_REASON_UNKNOWN_PROFILE       5
#define ORV_REASON_UNKNOWN_PAGE          6
#define ORV_REASON_NAME_TAKEN            7
#define ORV_REASON_NO_SUCH_FUNCTION      8
#define ORV_REASON_INDEX_OUT_OF_RANGE    9
#define ORV_REASON_CONTROLLER_NOT_OPEN   10
#define ORV_REASON_CODE_NEVER_FIRES      11
#define ORV_REASON_BAD_CODE              12
#define ORV_REASON_NO_DRIVE_PATH         13
#define ORV_REASON_NO_SUCH_BINDING       14
#define ORV_REASON_NOT_EXECUTABLE        15
#define ORV_REASON_START_FAILED          16
#define ORV_REASON_NO_CURRENT_PROFILE    17
#define ORV_REASON_PROFILE_HAS_NO_PAGE   18

/* The reason code of the calling thread's last export call (0 after one that
 * succeeded, and before any). When `text` is not null and `chars` > 0, the
 * code's text is copied into it, cut to chars - 1 characters and always
 * null-terminated; ORV_TEXT_BUFFER_CHARS always suffices. Does not change
 * the reason itself; safe inside callbacks. */
ORV_API int32_t ORV_CALL API_GetLastReason(wchar_t* text, int32_t chars);

/* ---- Executable probe (gate none) --------------------------------------- */

/* 1 when the file is a 32-bit or 64-bit x86 executable image; *isX64 tells
 * which (untouched on 0). 0 for a file that cannot be read, is not such an
 * image, or a null argument. Each OrvanePad.dll serves games of its own
 * bitness (bin/OrvanePad.dll 32-bit, bin/x64/OrvanePad.dll 64-bit): check a
 * game with this to choose the one to place beside it. */
ORV_API ORV_BOOL ORV_CALL API_JudgeX64Exe(const wchar_t* path, ORV_BOOL* isX64);

#ifdef __cplusplus
}
#endif

#endif /* ORVANE_ORVANERUN_H */
