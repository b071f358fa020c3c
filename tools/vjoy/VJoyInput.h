#pragma once
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include <memory>

#include "VJoySource.h"

// IDirectInput8W over the virtual controllers: enumerates as game
// controllers however many devices the driver's section holds at the time.
class VJoyInput final : public IDirectInput8W {
public:
    VJoyInput();

    STDMETHOD_(HRESULT, QueryInterface)(REFIID riid, void** out) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(CreateDevice)(REFGUID guid, LPDIRECTINPUTDEVICE8W* out, LPUNKNOWN outer) override;
    STDMETHOD(EnumDevices)(DWORD devType, LPDIENUMDEVICESCALLBACKW callback, LPVOID ref, DWORD flags) override;
    STDMETHOD(GetDeviceStatus)(REFGUID guid) override;
    STDMETHOD(RunControlPanel)(HWND, DWORD) override;
    STDMETHOD(Initialize)(HINSTANCE, DWORD) override;
    STDMETHOD(FindDevice)(REFGUID, LPCWSTR, LPGUID) override;
    STDMETHOD(EnumDevicesBySemantics)(LPCWSTR, LPDIACTIONFORMATW, LPDIENUMDEVICESBYSEMANTICSCBW, LPVOID,
                                      DWORD) override;
    STDMETHOD(ConfigureDevices)(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSW, DWORD, LPVOID) override;

private:
    ~VJoyInput() = default;
    // The device of that instance GUID among the current ones; -1 when none.
    int IndexOf(REFGUID guid, VJoySectionData& data);

    LONG refs_ = 1;
    std::shared_ptr<VJoySource> source_;
};
