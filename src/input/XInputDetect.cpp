#include "input/XInputDetect.h"

#include <oleauto.h>
#include <wbemidl.h>

#include <cwchar>

#include "input/ComRef.h"

namespace {
// Parses "VID_%4X" (or "PID_%4X") at the tag's first occurrence; 0 when the
// tag is missing or no hex digit follows.
uint32_t HexAfter(const wchar_t* text, const wchar_t* tag) {
    const wchar_t* at = wcsstr(text, tag);
    if (!at) return 0;
    at += wcslen(tag);
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        wchar_t c = at[i];
        uint32_t digit;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (c >= L'a' && c <= L'f') digit = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F') digit = c - L'A' + 10;
        else break;
        value = value * 16 + digit;
    }
    return value;
}

class Bstr {
public:
    explicit Bstr(const wchar_t* text) : s_(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(s_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR Get() const { return s_; }

private:
    BSTR s_;
};

class ComApartment {
public:
    ComApartment() : ok_(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComApartment() {
        if (ok_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool ok_;
};

class Variant {
public:
    Variant() { VariantInit(&v_); }
    ~Variant() { VariantClear(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT* Put() {
        VariantClear(&v_);
        return &v_;
    }
    const VARIANT& Get() const { return v_; }

private:
    VARIANT v_;
};

bool ScanEntities(IEnumWbemClassObject* entities, uint32_t data1) {
    constexpr ULONG kBatch = 20;
    for (;;) {
        IWbemClassObject* batch[kBatch] = {};
        ULONG returned = 0;
        HRESULT hr = entities->Next(10000, kBatch, batch, &returned);
        if (FAILED(hr) || returned == 0) return false;
        bool match = false;
        for (ULONG i = 0; i < returned; ++i) {
            ComRef<IWbemClassObject> object(batch[i]);
            if (match || !object) continue;
            Variant id;
            if (FAILED(object->Get(L"DeviceID", 0, id.Put(), nullptr, nullptr))) continue;
            if (id.Get().vt == VT_BSTR && id.Get().bstrVal && DeviceIdMatches(id.Get().bstrVal, data1))
                match = true;
        }
        if (match) return true;
        if (returned < kBatch && hr == WBEM_S_FALSE) return false;
    }
}
}  // namespace

bool DeviceIdMatches(const wchar_t* deviceId, uint32_t productData1) {
    if (!deviceId || !wcsstr(deviceId, L"IG_")) return false;
    uint32_t vid = HexAfter(deviceId, L"VID_");
    uint32_t pid = HexAfter(deviceId, L"PID_");
    return pid * 65536u + vid == productData1;
}

bool IsXInputDevice(const GUID& product) {
    ComApartment apartment;
    ComRef<IWbemLocator> locator;
    if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(locator.Put()))) ||
        !locator)
        return false;
    // A string that cannot be allocated ends the query as "not an XInput
    // pad": this runs inside DirectInput's enumeration, where nothing may
    // be thrown.
    Bstr ns(L"\\\\.\\root\\cimv2");
    Bstr className(L"Win32_PNPEntity");
    if (!ns.Get() || !className.Get()) return false;
    ComRef<IWbemServices> services;
    if (FAILED(locator->ConnectServer(ns.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.Put())) ||
        !services)
        return false;
    CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    ComRef<IEnumWbemClassObject> entities;
    if (FAILED(services->CreateInstanceEnum(className.Get(), 0, nullptr, entities.Put())) || !entities)
        return false;
    return ScanEntities(entities.Get(), product.Data1);
}
