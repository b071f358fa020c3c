#pragma once
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

// The objects every virtual controller has, in DIJOYSTATE order: eight
// absolute axes, four hats, 32 push buttons.
namespace vjoy {

constexpr int kObjectCount = 8 + 4 + 32;
constexpr int kFirstPov = 8;
constexpr int kFirstButton = 12;

struct ObjectDesc {
    const GUID* type;
    DWORD offset;  // into DIJOYSTATE
    DWORD typeId;  // DIDFT_* type with its instance
    const wchar_t* name;
};

const ObjectDesc& ObjectAt(int index);
// The object a property header or GetObjectInfo addresses (DIPH_BYID or
// DIPH_BYOFFSET); -1 when none.
int FindObject(DWORD obj, DWORD how);
// Whether EnumObjects with these DIDFT_* flags lists the object.
bool MatchesFilter(int index, DWORD flags);
void FillObjectInstance(int index, DIDEVICEOBJECTINSTANCEW& out);

}  // namespace vjoy
