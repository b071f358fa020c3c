#include "watch/BootProgram.h"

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
    // A failed launch is not reported; a missing file is dropped.
    for (const std::wstring& path : taken) {
        if (Shell().pathFileExists(path.c_str()))
            Shell().shellExecute(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
}
