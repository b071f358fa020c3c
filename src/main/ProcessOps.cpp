#include "main/ProcessOps.h"

#include "config/LaunchCode.h"
#include "main/ExportCall.h"
#include "main/OrvMain.h"
#include "main/PageLookup.h"
#include "watch/ProcessPath.h"

namespace configops {

namespace {
// The device form of a drive path; empty, refusing the call, for any other.
std::wstring DevicePathOrRefuse(const std::wstring& path) {
    std::wstring device = ToDevicePath(path);
    if (device.empty()) Refuse(ORV_REASON_NO_DRIVE_PATH);
    return device;
}

// The caller holds OrvMain's lock.
int32_t AddProcessLocked(OrvMain& main, const std::wstring& path, const std::wstring& displayName,
                         const std::wstring& profileName) {
    if (!FindProfileOrRefuse(main, profileName)) return -1;
    const uint32_t code = LaunchCode(path);
    const std::wstring device = DevicePathOrRefuse(path);
    if (device.empty()) return -1;
    // The same device path twice is allowed; lookups find the first.
    main.EditSuspended([&] { main.config.AddBindingRecord(device, path, displayName, profileName, code); });
    main.LookAgainAtFront();
    return static_cast<int32_t>(main.config.processBindings.size()) - 1;
}
}  // namespace

bool RemoveProcess(OrvMain& main, const std::wstring& path) {
    LockGuard guard(main.lock);
    const std::wstring device = DevicePathOrRefuse(path);
    if (device.empty()) return false;
    const bool removed = main.EditDisarmed([&] {
        const bool gone = main.config.RemoveBindingRecord(device);
        if (!gone) Refuse(ORV_REASON_NO_SUCH_BINDING);
        return gone;
    });
    if (removed) main.LookAgainAtFront();
    return removed;
}

int32_t AddProcess(OrvMain& main, const std::wstring& path, const std::wstring& displayName,
                   const std::wstring& profileName) {
    LockGuard guard(main.lock);
    return AddProcessLocked(main, path, displayName, profileName);
}

bool UpdateProcess(OrvMain& main, const std::wstring& path, const std::wstring& displayName,
                   const std::wstring& profileName) {
    LockGuard guard(main.lock);
    const uint32_t code = LaunchCode(path);
    const std::wstring device = DevicePathOrRefuse(path);
    if (device.empty()) return false;
    ProcessBinding* binding = main.config.FindBinding(device);
    if (!binding) return AddProcessLocked(main, path, displayName, profileName) != -1;
    Profile* profile = FindProfileOrRefuse(main, profileName);
    if (!profile) return false;
    main.EditSuspended([&] {
        // The program path stays as first given.
        binding->displayName = displayName;
        binding->profile = profile;
        binding->launchCode = code;
    });
    main.LookAgainAtFront();
    return true;
}

bool ClearProcesses(OrvMain& main) {
    LockGuard guard(main.lock);
    main.EditDisarmed([&] { main.config.ClearBindings(); });
    main.LookAgainAtFront();
    return true;
}

}  // namespace configops
