#pragma once
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include <memory>

#include "VJoyAxisMap.h"
#include "VJoyNotifier.h"
#include "VJoySource.h"

// One virtual controller as an IDirectInputDevice8W: the DIJOYSTATE data
// format only, polled, read with GetDeviceState from the driver's section.
// It sets an event given to SetEventNotification whenever the driver writes
// the controller, unless ORVANE_VJOY_NO_NOTIFY=1 switches that off.
// Like a DirectInput device it expects one caller at a time; only the
// reference count is atomic.
class VJoyDevice final : public IDirectInputDevice8W {
public:
    VJoyDevice(std::shared_ptr<VJoySource> source, int index, const DIDEVICEINSTANCEW& instance);

    // Instance and product identity of virtual controller `index`.
    static void DescribeInstance(int index, const VJoyPadInfo& info, DIDEVICEINSTANCEW& out);
    static GUID InstanceGuid(int index);

    STDMETHOD_(HRESULT, QueryInterface)(REFIID riid, void** out) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetCapabilities)(LPDIDEVCAPS caps) override;
    STDMETHOD(EnumObjects)(LPDIENUMDEVICEOBJECTSCALLBACKW callback, LPVOID ref, DWORD flags) override;
    STDMETHOD(GetProperty)(REFGUID prop, LPDIPROPHEADER header) override;
    STDMETHOD(SetProperty)(REFGUID prop, LPCDIPROPHEADER header) override;
    STDMETHOD(Acquire)() override;
    STDMETHOD(Unacquire)() override;
    STDMETHOD(GetDeviceState)(DWORD size, LPVOID data) override;
    STDMETHOD(GetDeviceData)(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override;
    STDMETHOD(SetDataFormat)(LPCDIDATAFORMAT format) override;
    STDMETHOD(SetEventNotification)(HANDLE) override;
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) override;
    STDMETHOD(GetObjectInfo)(LPDIDEVICEOBJECTINSTANCEW info, DWORD obj, DWORD how) override;
    STDMETHOD(GetDeviceInfo)(LPDIDEVICEINSTANCEW info) override;
    STDMETHOD(RunControlPanel)(HWND, DWORD) override;
    STDMETHOD(Initialize)(HINSTANCE, DWORD, REFGUID) override;
    STDMETHOD(CreateEffect)(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override;
    STDMETHOD(EnumEffects)(LPDIENUMEFFECTSCALLBACKW, LPVOID, DWORD) override;
    STDMETHOD(GetEffectInfo)(LPDIEFFECTINFOW, REFGUID) override;
    STDMETHOD(GetForceFeedbackState)(LPDWORD) override;
    STDMETHOD(SendForceFeedbackCommand)(DWORD) override;
    STDMETHOD(EnumCreatedEffectObjects)(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override;
    STDMETHOD(Escape)(LPDIEFFESCAPE) override;
    STDMETHOD(Poll)() override;
    STDMETHOD(SendDeviceData)(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override;
    STDMETHOD(EnumEffectsInFile)(LPCWSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override;
    STDMETHOD(WriteEffectToFile)(LPCWSTR, DWORD, LPDIFILEEFFECT, DWORD) override;
    STDMETHOD(BuildActionMap)(LPDIACTIONFORMATW, LPCWSTR, DWORD) override;
    STDMETHOD(SetActionMap)(LPDIACTIONFORMATW, LPCWSTR, DWORD) override;
    STDMETHOD(GetImageInfo)(LPDIDEVICEIMAGEINFOHEADERW) override;

private:
    ~VJoyDevice() = default;
    // The controller's current state; false when the driver has removed it
    // or it has dropped out.
    bool ReadState(VJoyPadState& state);
    HRESULT SetAxisProperty(REFGUID prop, LPCDIPROPHEADER header);

    LONG refs_ = 1;
    std::shared_ptr<VJoySource> source_;
    int index_;
    DIDEVICEINSTANCEW instance_;
    VJoyAxisProps axes_[8];
    bool formatSet_ = false;
    bool acquired_ = false;
    // Sets the application's event on each change the driver announces.
    VJoyNotifier notifier_;
};
