// The file lock on Windows: LockFileEx() on one byte at an offset no data
// reaches. Windows range locks are mandatory, so a lock on the data itself
// would refuse the holder's own writes through its other handles.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>

#include "training/filelock.hpp"

namespace tess::training {

namespace {

// The locked byte: 2^62, far past any file's end (a lock may lie beyond it).
constexpr DWORD LockOffsetHigh = 0x40000000;

HANDLE AsHandle(long long handle) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

}  // namespace

FileLock::Status FileLock::Acquire(const std::string& path, std::string& error) {
    Release();
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot open " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
        return Status::Failed;
    }
    OVERLAPPED where{};
    where.Offset = 0;
    where.OffsetHigh = LockOffsetHigh;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
        const DWORD reason = GetLastError();
        CloseHandle(file);
        if (reason == ERROR_LOCK_VIOLATION || reason == ERROR_IO_PENDING) {
            error = path + " is locked by another run";
            return Status::Busy;
        }
        error = "cannot lock " + path + " (Windows error " + std::to_string(reason) + ")";
        return Status::Failed;
    }
    handle_ = static_cast<long long>(reinterpret_cast<intptr_t>(file));
    return Status::Locked;
}

void FileLock::Release() {
    if (handle_ == NoHandle) return;
    // Closing the handle ends the lock.
    CloseHandle(AsHandle(handle_));
    handle_ = NoHandle;
}

}  // namespace tess::training
