#include "frame/BaseLocker.h"

BaseLocker::BaseLocker() {
    semaphore_ = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    if (!semaphore_) throw -1;
}

BaseLocker::~BaseLocker() {
    if (semaphore_) CloseHandle(semaphore_);
}

void BaseLocker::Lock() {
    for (;;) {
        DWORD r = WaitForSingleObject(semaphore_, 1000);
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) return;
        if (r == WAIT_FAILED) Sleep(1);  // never spin on a broken handle
    }
}

bool BaseLocker::Unlock() {
    if (!semaphore_) return false;
    ReleaseSemaphore(semaphore_, 1, nullptr);
    return true;
}
