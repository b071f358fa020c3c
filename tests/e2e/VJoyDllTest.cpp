// The test-double dinput8.dll as an application meets it: loaded by name
// from its folder under the override, used through DirectInput8Create, fed
// by a driver in this process.
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VJoyDriver.h"
#include "support/ChildProcess.h"
#include "support/ProcessCounts.h"

namespace {
using CreateFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);

// Owns one COM reference and releases it at the end of the scope. `p` is open so that its address
// can serve as an out parameter; whatever it held before is not released then, so fill it only
// while null. Pass it by reference, as a copy would release the same pointer twice.
template <class T>
struct Com {
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
};

// The structure belongs to the enumeration and is valid only during the callback, so it is copied
// into the vector that came in as context. DIENUM_CONTINUE asks for the next one, so the list is
// complete.
BOOL CALLBACK CollectDevice(const DIDEVICEINSTANCEW* instance, void* context) {
    static_cast<std::vector<DIDEVICEINSTANCEW>*>(context)->push_back(*instance);
    return DIENUM_CONTINUE;
}

BOOL CALLBACK CollectObject(const DIDEVICEOBJECTINSTANCEW* object, void* context) {
    static_cast<std::vector<DIDEVICEOBJECTINSTANCEW>*>(context)->push_back(*object);
    return DIENUM_CONTINUE;
}

class VJoyDll : public testing::Test {
protected:
    // The driver is open before the DLL is loaded and used. A failed assertion skips the test body
    // but not TearDown, which is why TearDown checks each pointer.
    void SetUp() override {
        ASSERT_TRUE(driver.Open());
        dll = LoadLibraryW(L"dinput8.dll");
        ASSERT_TRUE(dll);
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(dll, path, MAX_PATH);
        // A bare name can resolve to the system's copy, and the tests would then examine the wrong
        // DLL. ExeFolder() has to end in a separator for this comparison to hold.
        ASSERT_EQ(std::wstring(path), ExeFolder() + L"dinput8.dll") << "the system's DirectInput was loaded";
        // The detour through void* keeps compilers from warning about a cast between unlike
        // function types.
        create = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(dll, "DirectInput8Create")));
        ASSERT_TRUE(create);
        ASSERT_EQ(create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W,
                         reinterpret_cast<void**>(&input.p), nullptr),
                  DI_OK);
    }
    void TearDown() override {
        // Has to come before FreeLibrary, because Release runs code inside the DLL. Clearing the
        // pointer keeps the destructor of `input`, which runs after TearDown, from releasing it
        // again. Devices are locals of the test bodies and are gone by now.
        if (input.p) input.p->Release();
        input.p = nullptr;
        if (dll) FreeLibrary(dll);
    }
    std::vector<DIDEVICEINSTANCEW> Enumerate(DWORD devType) {
        std::vector<DIDEVICEINSTANCEW> found;
        // EXPECT rather than ASSERT, since gtest's fatal assertions need a function that returns
        // void. A failed enumeration therefore still returns what was collected.
        EXPECT_EQ(input->EnumDevices(devType, CollectDevice, &found, DIEDFL_ALLDEVICES), DI_OK);
        return found;
    }
    // Device 0 opened the way the engine opens it: DIJOYSTATE, background.
    void OpenFirst(Com<IDirectInputDevice8W>& device) {
        // Leaves the device unacquired, so that callers can still set properties or an event. A
        // failure in here returns to the test without stopping it.
        std::vector<DIDEVICEINSTANCEW> found = Enumerate(DI8DEVCLASS_GAMECTRL);
        ASSERT_FALSE(found.empty());
        ASSERT_EQ(input->CreateDevice(found[0].guidInstance, &device.p, nullptr), DI_OK);
        ASSERT_EQ(device->SetDataFormat(&c_dfDIJoystick), DI_OK);
        // A null window is accepted for this pair of flags only because neither exclusive nor
        // foreground access is tied to a window; the refusal test shows the other case.
        ASSERT_EQ(device->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    }
    // `how` decides what `obj` means: with DIPH_BYID it is the dwType from the object enumeration,
    // with DIPH_BYOFFSET the object's offset in the data format. dwSize covers the whole
    // structure, dwHeaderSize just the common header.
    HRESULT SetRange(IDirectInputDevice8W* device, DWORD obj, DWORD how, LONG min, LONG max) {
        DIPROPRANGE range{};
        range.diph.dwSize = sizeof range;
        range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
        range.diph.dwObj = obj;
        range.diph.dwHow = how;
        range.lMin = min;
        range.lMax = max;
        return device->SetProperty(DIPROP_RANGE, &range.diph);
    }
    // Serves the dead zone and the saturation, both counted in ten-thousandths of the axis'
    // travel: 5000 is half of it, 10000 all.
    HRESULT SetWord(IDirectInputDevice8W* device, REFGUID prop, DWORD obj, DWORD how, DWORD value) {
        DIPROPDWORD word{};
        word.diph.dwSize = sizeof word;
        word.diph.dwHeaderSize = sizeof(DIPROPHEADER);
        word.diph.dwObj = obj;
        word.diph.dwHow = how;
        word.dwData = value;
        return device->SetProperty(prop, &word.diph);
    }

    VJoyDriver driver;
    HMODULE dll = nullptr;
    CreateFn create = nullptr;
    Com<IDirectInput8W> input;
};
}  // namespace

TEST_F(VJoyDll, EnumeratesWhatTheDriverPublishesAtEachEnumeration) {
    ASSERT_TRUE(driver.SetInfo(1, L"Second Stick", 0x046D, 0xC215, kVJoyJoystick));
    // One interface sees the count rise and fall, so a list remembered from an earlier call would
    // fail. At 0 the enumeration still has to succeed, just without a callback. The second
    // controller's details are set beforehand and have to survive every change of count.
    for (int count : {0, 1, 2, 4, 1}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(driver.SetDeviceCount(count));
        std::vector<DIDEVICEINSTANCEW> found = Enumerate(DI8DEVCLASS_GAMECTRL);
        ASSERT_EQ(found.size(), static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const DIDEVICEINSTANCEW& d = found[i];
            bool stick = i == 1;
            EXPECT_EQ(GET_DIDEVICE_TYPE(d.dwDevType), stick ? DI8DEVTYPE_JOYSTICK : DI8DEVTYPE_GAMEPAD);
            std::wstring name = stick ? L"Second Stick" : L"Orvane Virtual Pad " + std::to_wstring(i + 1);
            EXPECT_EQ(std::wstring(d.tszProductName), name);
            // Data1 carries the vendor in its low word and the product in its high word, so the
            // stick reads 0xC215046D. The default product number grows by one per controller.
            DWORD data1 = stick ? MAKELONG(0x046D, 0xC215)
                                : MAKELONG(VJoyDriver::kDefaultVendorId, VJoyDriver::kDefaultProductId + i);
            EXPECT_EQ(d.guidProduct.Data1, data1);
            // Skips the first two bytes of Data4; the other six spell the marker DirectInput puts
            // into product GUIDs built from vendor and product numbers.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.guidProduct.Data4) + 2, 6), "PIDVID");
            // Compared with every earlier entry, so all instance GUIDs of one enumeration are
            // distinct.
            for (int j = 0; j < i; ++j) EXPECT_NE(memcmp(&d.guidInstance, &found[j].guidInstance, sizeof(GUID)), 0);
        }
    }
}

TEST_F(VJoyDll, TypeFiltersSelectGamepadsJoysticksAndNothingElse) {
    ASSERT_TRUE(driver.SetDeviceCount(3));
    ASSERT_TRUE(driver.SetInfo(2, L"Stick", 1, 2, kVJoyJoystick));
    struct Row {
        DWORD filter;
        size_t expected;
    };
    // Classes and single types go through the same parameter. With one of three controllers made a
    // joystick, the classes that cover game controllers find 3 and the types split them 2 to 1. A
    // filter that matches nothing is a success with an empty list.
    const Row rows[] = {{DI8DEVCLASS_ALL, 3},      {DI8DEVCLASS_GAMECTRL, 3}, {DI8DEVTYPE_GAMEPAD, 2},
                        {DI8DEVTYPE_JOYSTICK, 1},  {DI8DEVCLASS_KEYBOARD, 0}, {DI8DEVCLASS_POINTER, 0},
                        {DI8DEVTYPE_DRIVING, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.filter);
        EXPECT_EQ(Enumerate(r.filter).size(), r.expected);
    }
}

TEST_F(VJoyDll, ListsEightAxesFourHatsAndThirtyTwoButtons) {
    ASSERT_TRUE(driver.SetDeviceCount(1));
    Com<IDirectInputDevice8W> device;
    OpenFirst(device);
    DIDEVCAPS caps{};
    // DirectInput tells the structure's version by its size, so this is filled in before the call.
    caps.dwSize = sizeof caps;
    ASSERT_EQ(device->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwAxes, 8u);
    EXPECT_EQ(caps.dwPOVs, 4u);
    EXPECT_EQ(caps.dwButtons, 32u);
    EXPECT_TRUE(caps.dwFlags & DIDC_ATTACHED);
    struct Row {
        DWORD filter;
        size_t count;
        const GUID* firstType;
        DWORD firstOffset;
    };
    // 8 axes, 4 hats and 32 buttons make the 44 of DIDFT_ALL, and the X axis leads that list too.
    // Relative axes do not exist here, so that row has no first object to compare.
    const Row rows[] = {{DIDFT_AXIS, 8, &GUID_XAxis, DIJOFS_X},
                        {DIDFT_ABSAXIS, 8, &GUID_XAxis, DIJOFS_X},
                        {DIDFT_POV, 4, &GUID_POV, static_cast<DWORD>(DIJOFS_POV(0))},
                        {DIDFT_BUTTON, 32, &GUID_Button, static_cast<DWORD>(DIJOFS_BUTTON(0))},
                        {DIDFT_ALL, 44, &GUID_XAxis, DIJOFS_X},
                        {DIDFT_RELAXIS, 0, nullptr, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.filter);
        std::vector<DIDEVICEOBJECTINSTANCEW> objects;
        ASSERT_EQ(device->EnumObjects(CollectObject, &objects, r.filter), DI_OK);
        ASSERT_EQ(objects.size(), r.count);
        if (!r.count) continue;
        EXPECT_EQ(memcmp(&objects[0].guidType, r.firstType, sizeof(GUID)), 0);
        EXPECT_EQ(objects[0].dwOfs, r.firstOffset);
    }
    std::vector<DIDEVICEOBJECTINSTANCEW> axes;
    ASSERT_EQ(device->EnumObjects(CollectObject, &axes, DIDFT_AXIS), DI_OK);
    // The enumeration order of the axes, which is also how the driver numbers them: the state test
    // writes axis 0 and reads lX, writes axis 7 and reads the second slider.
    const DWORD offsets[8] = {DIJOFS_X,  DIJOFS_Y,  DIJOFS_Z,          DIJOFS_RX,
                              DIJOFS_RY, DIJOFS_RZ, DIJOFS_SLIDER(0), DIJOFS_SLIDER(1)};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(axes[i].dwOfs, offsets[i]);
        // dwType packs the object's type and its instance number; DIDFT_GETTYPE keeps the type.
        EXPECT_TRUE(DIDFT_GETTYPE(axes[i].dwType) & DIDFT_ABSAXIS);
    }
}

TEST_F(VJoyDll, StateFollowsTheDriverInTheRangeTheApplicationSet) {
    ASSERT_TRUE(driver.SetDeviceCount(1));
    Com<IDirectInputDevice8W> device;
    OpenFirst(device);
    // As the engine does: every axis by its ID, -255..255, no dead zone, full saturation.
    std::vector<DIDEVICEOBJECTINSTANCEW> axes;
    ASSERT_EQ(device->EnumObjects(CollectObject, &axes, DIDFT_AXIS), DI_OK);
    for (const DIDEVICEOBJECTINSTANCEW& a : axes) {
        ASSERT_EQ(SetRange(device.p, a.dwType, DIPH_BYID, -255, 255), DI_OK);
        ASSERT_EQ(SetWord(device.p, DIPROP_DEADZONE, a.dwType, DIPH_BYID, 0), DI_OK);
        ASSERT_EQ(SetWord(device.p, DIPROP_SATURATION, a.dwType, DIPH_BYID, 10000), DI_OK);
    }
    // Z alone gets a dead zone, addressed by offset.
    ASSERT_EQ(SetWord(device.p, DIPROP_DEADZONE, DIJOFS_Z, DIPH_BYOFFSET, 5000), DI_OK);
    // Polling is refused until Acquire. The ranges are set before it because DirectInput does not
    // change them on an acquired device.
    EXPECT_EQ(device->Poll(), DIERR_NOTACQUIRED);
    ASSERT_EQ(device->Acquire(), DI_OK);

    // Positions run from -1000 to 1000. On -255..255 a position of 500 gives 127.5, rounded away
    // from zero to 128, and 250 gives 63.75, so 64. Z at 400 lies inside its dead zone, which
    // reaches to 500, and reads 0.
    const int32_t positions[8] = {1000, -1000, 400, 500, -500, 0, 250, -250};
    const LONG expected[8] = {255, -255, 0, 128, -128, 0, 64, -64};
    for (int a = 0; a < 8; ++a) ASSERT_TRUE(driver.SetAxis(0, a, positions[a]));
    // Hats count in hundredths of a degree, 9000 being to the right. Hats 0 and 3 are set so that
    // hat 1 can show that its neighbours leave it centred.
    ASSERT_TRUE(driver.SetPov(0, 0, 9000));
    ASSERT_TRUE(driver.SetPov(0, 3, 31500));
    ASSERT_TRUE(driver.SetButton(0, 1, true));
    // The driver numbers buttons from 1, DIJOYSTATE from 0: buttons 1 and 32 appear at indexes 0
    // and 31, the two ends of the array.
    ASSERT_TRUE(driver.SetButton(0, 32, true));
    ASSERT_EQ(device->Poll(), DI_OK);
    DIJOYSTATE s;
    ASSERT_EQ(device->GetDeviceState(sizeof s, &s), DI_OK);
    const LONG got[8] = {s.lX, s.lY, s.lZ, s.lRx, s.lRy, s.lRz, s.rglSlider[0], s.rglSlider[1]};
    for (int a = 0; a < 8; ++a) EXPECT_EQ(got[a], expected[a]) << "axis " << a;
    EXPECT_EQ(s.rgdwPOV[0], 9000u);
    EXPECT_EQ(s.rgdwPOV[1], kVJoyPovCentred);
    EXPECT_EQ(s.rgdwPOV[3], 31500u);
    for (int b = 0; b < 32; ++b) EXPECT_EQ(s.rgbButtons[b], (b == 0 || b == 31) ? 0x80 : 0) << "button " << b;

    ASSERT_TRUE(driver.Centre(0));
    // Read without another Poll: the state call alone has to bring the driver's latest values.
    ASSERT_EQ(device->GetDeviceState(sizeof s, &s), DI_OK);
    EXPECT_EQ(s.lX, 0);
    EXPECT_EQ(s.rgbButtons[0], 0);
    EXPECT_EQ(s.rgdwPOV[0], kVJoyPovCentred);

    DIPROPRANGE range{};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    range.diph.dwObj = DIJOFS_RY;
    range.diph.dwHow = DIPH_BYOFFSET;
    // Asked by offset although it was set by ID; both ways have to reach the same axis.
    ASSERT_EQ(device->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    EXPECT_EQ(range.lMin, -255);
    EXPECT_EQ(range.lMax, 255);
}

TEST_F(VJoyDll, RefusesWhatDirectInputRefuses) {
    ASSERT_TRUE(driver.SetDeviceCount(1));
    Com<IDirectInputDevice8W> device;
    std::vector<DIDEVICEINSTANCEW> found = Enumerate(DI8DEVCLASS_GAMECTRL);
    ASSERT_EQ(found.size(), 1u);
    // Opened by hand instead of with OpenFirst, because the first refusals need a device that has
    // no data format yet. The order of the calls below matters: each one relies on the state the
    // earlier ones left.
    ASSERT_EQ(input->CreateDevice(found[0].guidInstance, &device.p, nullptr), DI_OK);
    DIJOYSTATE s;
    EXPECT_EQ(device->Acquire(), DIERR_INVALIDPARAM) << "acquired without a data format";
    EXPECT_EQ(device->SetDataFormat(&c_dfDIJoystick2), DIERR_INVALIDPARAM) << "only DIJOYSTATE is served";
    ASSERT_EQ(device->SetDataFormat(&c_dfDIJoystick), DI_OK);
    // Exclusive foreground access needs a window, so the null handle is refused. The next call
    // asks for shared and exclusive access at once, which contradicts itself.
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND), E_HANDLE);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_EXCLUSIVE | DISCL_BACKGROUND),
              DIERR_INVALIDPARAM);
    EXPECT_EQ(device->GetDeviceState(sizeof s, &s), DIERR_NOTACQUIRED);
    // An empty range is refused: the minimum has to lie below the maximum.
    EXPECT_EQ(SetRange(device.p, DIJOFS_X, DIPH_BYOFFSET, 10, 10), DIERR_INVALIDPARAM);
    EXPECT_EQ(SetWord(device.p, DIPROP_SATURATION, DIJOFS_X, DIPH_BYOFFSET, 10001), DIERR_INVALIDPARAM);
    // Two different failures: a button exists but has no range, while nothing at all lies at
    // offset 0x7777.
    EXPECT_EQ(SetRange(device.p, DIJOFS_BUTTON(0), DIPH_BYOFFSET, -1, 1), DIERR_UNSUPPORTED);
    EXPECT_EQ(SetRange(device.p, 0x7777, DIPH_BYOFFSET, -1, 1), DIERR_OBJECTNOTFOUND);
    ASSERT_EQ(device->Acquire(), DI_OK);
    // DI_NOEFFECT is a success code: the device is already acquired and stays so. From here on its
    // data format is fixed.
    EXPECT_EQ(device->Acquire(), DI_NOEFFECT);
    EXPECT_EQ(device->SetDataFormat(&c_dfDIJoystick), DIERR_ACQUIRED);
    // The size has to match the data format that was set. DIJOYSTATE2 is larger than `s`, so the
    // call must fail before it writes.
    EXPECT_EQ(device->GetDeviceState(sizeof(DIJOYSTATE2), &s), DIERR_INVALIDPARAM);

    GUID unknown = found[0].guidInstance;
    // Only the last byte is replaced, so a lookup that compares less than the whole GUID would
    // find the real controller.
    unknown.Data4[7] = 9;
    Com<IDirectInputDevice8W> none;
    EXPECT_EQ(input->CreateDevice(unknown, &none.p, nullptr), DIERR_DEVICENOTREG);
    // The out pointer has to stay null on failure, or Com would release something it never
    // received.
    EXPECT_EQ(none.p, nullptr);
    Com<IDirectInput8W> old;
    EXPECT_EQ(create(GetModuleHandleW(nullptr), 0x0700, IID_IDirectInput8W, reinterpret_cast<void**>(&old.p),
                     nullptr),
              DIERR_OLDDIRECTINPUTVERSION);
}

TEST_F(VJoyDll, AControllerTheDriverRemovesIsLostUntilItReturns) {
    ASSERT_TRUE(driver.SetDeviceCount(2));
    std::vector<DIDEVICEINSTANCEW> found = Enumerate(DI8DEVCLASS_GAMECTRL);
    ASSERT_EQ(found.size(), 2u);
    Com<IDirectInputDevice8W> second;
    ASSERT_EQ(input->CreateDevice(found[1].guidInstance, &second.p, nullptr), DI_OK);
    ASSERT_EQ(second->SetDataFormat(&c_dfDIJoystick), DI_OK);
    ASSERT_EQ(second->Acquire(), DI_OK);
    // Lowering the count takes away the controller with the highest index while the application
    // still holds its device object.
    ASSERT_TRUE(driver.SetDeviceCount(1));
    DIJOYSTATE s;
    // The first call after the loss reports it and ends the acquisition, so the state call behind
    // it finds the device unacquired. Swapping the two would change both results.
    EXPECT_EQ(second->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(second->GetDeviceState(sizeof s, &s), DIERR_NOTACQUIRED);
    EXPECT_EQ(second->Acquire(), DIERR_UNPLUGGED);
    EXPECT_EQ(input->GetDeviceStatus(found[1].guidInstance), DIERR_DEVICENOTREG);
    ASSERT_TRUE(driver.SetDeviceCount(2));
    EXPECT_EQ(input->GetDeviceStatus(found[1].guidInstance), DI_OK);
    // The same object works again after a plain Acquire; the data format set before the loss is
    // still in place.
    ASSERT_EQ(second->Acquire(), DI_OK);
    EXPECT_EQ(second->GetDeviceState(sizeof s, &s), DI_OK);
}

TEST_F(VJoyDll, AControllerThatDropsOutComesBackUnacquiredWhileTheOthersRead) {
    ASSERT_TRUE(driver.SetDeviceCount(2));
    std::vector<DIDEVICEINSTANCEW> found = Enumerate(DI8DEVCLASS_GAMECTRL);
    ASSERT_EQ(found.size(), 2u);
    Com<IDirectInputDevice8W> pads[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(input->CreateDevice(found[i].guidInstance, &pads[i].p, nullptr), DI_OK);
        ASSERT_EQ(pads[i]->SetDataFormat(&c_dfDIJoystick), DI_OK);
        ASSERT_EQ(pads[i]->Acquire(), DI_OK);
    }
    // Pressed before the controller drops out, so that its held state can be checked after the
    // return.
    ASSERT_TRUE(driver.SetButton(0, 1, true));
    // Unlike a lower device count, this takes away the first controller and leaves the second at
    // its index.
    ASSERT_TRUE(driver.SetPlugged(0, false));
    DIJOYSTATE s;
    EXPECT_EQ(pads[0]->Poll(), DIERR_INPUTLOST);
    // The loss is reported once; after that the device is simply unacquired.
    EXPECT_EQ(pads[0]->Poll(), DIERR_NOTACQUIRED);
    EXPECT_EQ(pads[0]->Acquire(), DIERR_UNPLUGGED);
    EXPECT_EQ(pads[1]->Poll(), DI_OK);
    EXPECT_EQ(pads[1]->GetDeviceState(sizeof s, &s), DI_OK);
    EXPECT_EQ(Enumerate(DI8DEVCLASS_GAMECTRL).size(), 1u) << "not enumerated while away";
    ASSERT_TRUE(driver.SetPlugged(0, true));
    // Back, but unacquired until asked.
    EXPECT_EQ(pads[0]->Poll(), DIERR_NOTACQUIRED);
    EXPECT_EQ(pads[0]->GetDeviceState(sizeof s, &s), DIERR_NOTACQUIRED);
    ASSERT_EQ(pads[0]->Acquire(), DI_OK);
    ASSERT_EQ(pads[0]->GetDeviceState(sizeof s, &s), DI_OK);
    // Nothing has written the button since, so the press comes from before the drop-out.
    EXPECT_EQ(s.rgbButtons[0], 0x80) << "its state stayed";
    EXPECT_EQ(Enumerate(DI8DEVCLASS_GAMECTRL).size(), 2u);
}

namespace {
// Waits up to five seconds for the thread count to become `want`.
bool ThreadCountBecomes(int want) {
    // Polled because a thread comes and goes at its own time, not at the return of the call that
    // starts or stops it.
    for (int i = 0; i < 5000; ++i) {
        if (ThreadCount() == want) return true;
        Sleep(1);
    }
    return false;
}

// An auto-reset event, initially clear: a successful wait consumes the signal, so every row of a
// test needs a new one.
struct OwnedEvent {
    HANDLE h = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ~OwnedEvent() { CloseHandle(h); }
};
}  // namespace

TEST_F(VJoyDll, SetsTheApplicationsEventOnEveryWriteToItsControllerUntilCleared) {
    ASSERT_TRUE(driver.SetDeviceCount(2));
    Com<IDirectInputDevice8W> device;
    OpenFirst(device);
    OwnedEvent changed;
    // Has to precede Acquire, since the event can be changed only while the device is unacquired.
    // A second event is refused until the first is cleared.
    ASSERT_EQ(device->SetEventNotification(changed.h), DI_OK);
    EXPECT_EQ(device->SetEventNotification(changed.h), DIERR_HANDLEEXISTS);
    ASSERT_EQ(device->Acquire(), DI_OK);
    EXPECT_EQ(device->SetEventNotification(nullptr), DIERR_ACQUIRED) << "only while unacquired";
    struct Row {
        const char* name;
        bool (*write)(VJoyDriver&);
    };
    // Every kind of write counts, even the last row, which sets the device count to the 2 it
    // already is. The drop-out comes before the return, so that the later rows find the controller
    // present.
    const Row rows[] = {
        {"button", [](VJoyDriver& d) { return d.SetButton(0, 3, true); }},
        {"axis", [](VJoyDriver& d) { return d.SetAxis(0, 1, -400); }},
        {"hat", [](VJoyDriver& d) { return d.SetPov(0, 2, 18000); }},
        {"centre", [](VJoyDriver& d) { return d.Centre(0); }},
        {"drop out", [](VJoyDriver& d) { return d.SetPlugged(0, false); }},
        {"back", [](VJoyDriver& d) { return d.SetPlugged(0, true); }},
        {"device count", [](VJoyDriver& d) { return d.SetDeviceCount(2); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(r.write(driver));
        EXPECT_EQ(WaitForSingleObject(changed.h, 5000), WAIT_OBJECT_0);
    }
    // The other controller's writes are not this one's changes.
    ASSERT_TRUE(driver.SetButton(1, 1, true));
    // Silence can be checked only for a limited time; 200 ms is that limit here and after
    // clearing.
    EXPECT_EQ(WaitForSingleObject(changed.h, 200), WAIT_TIMEOUT);
    // Cleared: nothing more.
    ASSERT_EQ(device->Unacquire(), DI_OK);
    ASSERT_EQ(device->SetEventNotification(nullptr), DI_OK);
    ASSERT_TRUE(driver.SetButton(0, 4, true));
    EXPECT_EQ(WaitForSingleObject(changed.h, 200), WAIT_TIMEOUT);
}

TEST_F(VJoyDll, EachNotifyingDeviceHasOneWaiterThreadThatEndsWithIt) {
    ASSERT_TRUE(driver.SetDeviceCount(1));
    // Counted with the DLL loaded and the driver running, so that any difference comes from the
    // device alone.
    const int before = ThreadCount();
    ASSERT_GT(before, 0);
    // Declared outside the block so that the handle is still open when the device is released with
    // the event set.
    OwnedEvent changed;
    {
        Com<IDirectInputDevice8W> device;
        OpenFirst(device);
        ASSERT_EQ(device->SetEventNotification(changed.h), DI_OK);
        EXPECT_TRUE(ThreadCountBecomes(before + 1));
        // Cleared and set again: still one.
        ASSERT_EQ(device->SetEventNotification(nullptr), DI_OK);
        EXPECT_TRUE(ThreadCountBecomes(before));
        ASSERT_EQ(device->SetEventNotification(changed.h), DI_OK);
        EXPECT_TRUE(ThreadCountBecomes(before + 1));
        // Released with the event still set.
    }
    // The block's end released the device without clearing its event, and the waiter has to end
    // all the same.
    EXPECT_TRUE(ThreadCountBecomes(before));
}

TEST_F(VJoyDll, TheEnvironmentSwitchTurnsNotificationOff) {
    ASSERT_TRUE(driver.SetDeviceCount(1));
    ASSERT_TRUE(SetEnvironmentVariableW(L"ORVANE_VJOY_NO_NOTIFY", L"1"));
    Com<IDirectInputDevice8W> device;
    OpenFirst(device);
    OwnedEvent changed;
    // The result is kept and judged after the variable is removed, so no failure can leave the
    // switch on for later tests. As the same device notifies afterwards, the switch is consulted
    // when an event is set, not once at creation.
    const HRESULT hr = device->SetEventNotification(changed.h);
    SetEnvironmentVariableW(L"ORVANE_VJOY_NO_NOTIFY", nullptr);
    EXPECT_EQ(hr, DIERR_UNSUPPORTED);
    // Clearing succeeds even though no event was ever accepted.
    EXPECT_EQ(device->SetEventNotification(nullptr), DI_OK);
    // Without the switch the same device notifies.
    EXPECT_EQ(device->SetEventNotification(changed.h), DI_OK);
}
