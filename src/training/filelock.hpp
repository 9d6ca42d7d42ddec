// An exclusive lock on a file that a writer holds while it appends to it, so
// that two runs cannot write one file. The lock is advisory between our own
// programs: flock() on POSIX systems, LockFileEx() on Windows (on a byte far
// beyond any data, so that the holder's own reads and writes through other
// handles are not refused by Windows' mandatory range locks).
#pragma once

#include <string>

namespace tess::training {

class FileLock {
  public:
    enum class Status { Locked, Busy, Failed };

    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens path (created empty when missing) and locks it without waiting.
    // Busy: another holder has it; Failed: the file cannot be opened or
    // locked (error then says why). Any lock held before is released first.
    Status Acquire(const std::string& path, std::string& error);
    // Gives the lock up (and closes the file); nothing when none is held.
    void Release();
    bool Held() const { return handle_ != NoHandle; }

  private:
    // A POSIX descriptor or a Windows HANDLE, as a number.
    static constexpr long long NoHandle = -1;
    long long handle_ = NoHandle;
};

}  // namespace tess::training
