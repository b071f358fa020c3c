#include "watch/ExeProbe.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "frame/UniqueHandle.h"

namespace {
constexpr uint16_t kMachineX86 = 0x014C;
constexpr uint16_t kMachineX64 = 0x8664;
constexpr uint32_t kHeaderOffsetAt = 0x3C;

// The mapped view, unmapped before its mapping and file are closed.
class MappedView {
public:
    explicit MappedView(const void* view) : view_(view) {}
    ~MappedView() {
        if (view_) UnmapViewOfFile(view_);
    }
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    const uint8_t* Bytes() const { return static_cast<const uint8_t*>(view_); }

private:
    const void* view_;
};
}  // namespace

bool JudgeX64Exe(const std::wstring& path, bool* isX64) {
    UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    // An empty file cannot be mapped; none over 4 GiB is an image we probe.
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > MAXDWORD) return false;
    const uint64_t length = static_cast<uint64_t>(size.QuadPart);
    UniqueHandle mapping(CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping) return false;
    MappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
    const uint8_t* bytes = view.Bytes();
    if (!bytes) return false;
    if (length < kHeaderOffsetAt + 4 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
    uint32_t headerOffset = 0;
    std::memcpy(&headerOffset, bytes + kHeaderOffsetAt, sizeof headerOffset);
    // The machine field follows the 4-byte signature; it must lie wholly
    // inside the file.
    const uint64_t machineAt = static_cast<uint64_t>(headerOffset) + 4;
    if (machineAt + 2 > length) return false;
    uint16_t machine = 0;
    std::memcpy(&machine, bytes + machineAt, sizeof machine);
    if (machine == kMachineX86) {
        *isX64 = false;
        return true;
    }
    if (machine == kMachineX64) {
        *isX64 = true;
        return true;
    }
    return false;
}
