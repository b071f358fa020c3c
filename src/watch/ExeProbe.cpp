#include "watch/ExeProbe.h"

#include <windows.h>

#include <cstdint>

#include "frame/UniqueHandle.h"
#include "watch/PeProbe.h"

namespace {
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
    return ProbePeImage(bytes, static_cast<size_t>(length), isX64);
}
