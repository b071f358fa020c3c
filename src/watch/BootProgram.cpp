#include "watch/BootProgram.h"

#include "log/EngineLog.h"
#include "watch/ShellApi.h"

void BootProgram::Enqueue(const std::wstring& path) {
    LockGuard guard(lock_);
    queue_.push_back(path);
    thread_.Wake();
}

size_t BootProgram::Queued() {
    LockGuard guard(lock_);
    return queue_.size();
}

void BootProgram::LaunchQueued() {
    std::vector<std::wstring> taken;
    {
        LockGuard guard(lock_);
        taken.swap(queue_);
    }
    // A failed launch is not reported to the host, only logged; a missing
    // file is dropped.
    for (const std::wstring& path : taken) {
        if (!Shell().pathFileExists(path.c_str())) {
            EngineLog(L"launch program=\"%s\" missing", path.c_str());
            continue;
        }
        const auto result = reinterpret_cast<INT_PTR>(
            Shell().shellExecute(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        // ShellExecute answers a value above 32 on success.
        if (result > 32) EngineLog(L"launch program=\"%s\" started", path.c_str());
        else EngineLog(L"launch program=\"%s\" failed code=%d", path.c_str(), static_cast<int>(result));
    }
}
