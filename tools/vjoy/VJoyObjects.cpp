#include "VJoyObjects.h"

#include <cstddef>
#include <cstring>
#include <cwchar>

namespace vjoy {
namespace {
const wchar_t* const kButtonNames[32] = {
    L"Button 1",  L"Button 2",  L"Button 3",  L"Button 4",  L"Button 5",  L"Button 6",  L"Button 7",
    L"Button 8",  L"Button 9",  L"Button 10", L"Button 11", L"Button 12", L"Button 13", L"Button 14",
    L"Button 15", L"Button 16", L"Button 17", L"Button 18", L"Button 19", L"Button 20", L"Button 21",
    L"Button 22", L"Button 23", L"Button 24", L"Button 25", L"Button 26", L"Button 27", L"Button 28",
    L"Button 29", L"Button 30", L"Button 31", L"Button 32"};

ObjectDesc Build(int i) {
    static const GUID* const axisTypes[8] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,  &GUID_RxAxis,
                                             &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider, &GUID_Slider};
    static const DWORD axisOffsets[8] = {DIJOFS_X,  DIJOFS_Y,  DIJOFS_Z,          DIJOFS_RX,
                                         DIJOFS_RY, DIJOFS_RZ, DIJOFS_SLIDER(0), DIJOFS_SLIDER(1)};
    static const wchar_t* const axisNames[8] = {L"X Axis",     L"Y Axis",     L"Z Axis",  L"X Rotation",
                                                L"Y Rotation", L"Z Rotation", L"Slider", L"Slider"};
    static const wchar_t* const povNames[4] = {L"Hat Switch 1", L"Hat Switch 2", L"Hat Switch 3",
                                               L"Hat Switch 4"};
    if (i < kFirstPov) return {axisTypes[i], axisOffsets[i], static_cast<DWORD>(DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(i)), axisNames[i]};
    if (i < kFirstButton) {
        int h = i - kFirstPov;
        return {&GUID_POV, static_cast<DWORD>(DIJOFS_POV(h)), static_cast<DWORD>(DIDFT_POV | DIDFT_MAKEINSTANCE(h)), povNames[h]};
    }
    int b = i - kFirstButton;
    return {&GUID_Button, static_cast<DWORD>(DIJOFS_BUTTON(b)), static_cast<DWORD>(DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(b)),
            kButtonNames[b]};
}

struct Table {
    ObjectDesc objects[kObjectCount];
    Table() {
        for (int i = 0; i < kObjectCount; ++i) objects[i] = Build(i);
    }
};

const Table& Objects() {
    static const Table table;
    return table;
}
}  // namespace

const ObjectDesc& ObjectAt(int index) { return Objects().objects[index]; }

int FindObject(DWORD obj, DWORD how) {
    for (int i = 0; i < kObjectCount; ++i) {
        const ObjectDesc& o = ObjectAt(i);
        if (how == DIPH_BYOFFSET && o.offset == obj) return i;
        if (how == DIPH_BYID && DIDFT_GETINSTANCE(obj) == DIDFT_GETINSTANCE(o.typeId) &&
            (DIDFT_GETTYPE(obj) & DIDFT_GETTYPE(o.typeId)))
            return i;
    }
    return -1;
}

bool MatchesFilter(int index, DWORD flags) {
    DWORD type = DIDFT_GETTYPE(flags);
    if (type == DIDFT_ALL) return true;
    return (DIDFT_GETTYPE(ObjectAt(index).typeId) & type) != 0;
}

void FillObjectInstance(int index, DIDEVICEOBJECTINSTANCEW& out) {
    const ObjectDesc& o = ObjectAt(index);
    DWORD size = out.dwSize;
    std::memset(&out, 0, size);
    out.dwSize = size;
    out.guidType = *o.type;
    out.dwOfs = o.offset;
    out.dwType = o.typeId;
    out.dwFlags = index < kFirstPov ? DIDOI_ASPECTPOSITION : 0;
    wcsncpy(out.tszName, o.name, MAX_PATH - 1);
}

}  // namespace vjoy
