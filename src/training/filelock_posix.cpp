// The file lock on POSIX systems: flock(), which holds for the open file
// and conflicts with any other open of the same file, in this process too.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "training/filelock.hpp"

namespace tess::training {

FileLock::Status FileLock::Acquire(const std::string& path, std::string& error) {
    Release();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return Status::Failed;
    }
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int reason = errno;
        close(fd);
        if (reason == EWOULDBLOCK) {
            error = path + " is locked by another run";
            return Status::Busy;
        }
        error = "cannot lock " + path + ": " + std::strerror(reason);
        return Status::Failed;
    }
    handle_ = fd;
    return Status::Locked;
}

void FileLock::Release() {
    if (handle_ == NoHandle) return;
    // Closing the descriptor ends the lock.
    close(static_cast<int>(handle_));
    handle_ = NoHandle;
}

}  // namespace tess::training
