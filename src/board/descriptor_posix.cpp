// The byte reader's source: a file descriptor (POSIX).
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "board/bytereader.hpp"

namespace tess {

int ByteReader::Readiness() {
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    if (ready < 0) return -1;
    // Hang-up and error flags count as ready, because read() then returns at once.
    return ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0 ? 1 : 0;
}

int ByteReader::ReadSome(char* to, int room) {
    const ssize_t n = read(fd_, to, static_cast<std::size_t>(room));
    if (n > 0) return static_cast<int>(n);
    // A signal interrupted the wait: ReadMore retries on -1, whereas 0 would set ended_ for good.
    if (n < 0 && errno == EINTR) return -1;
    return 0;
}

}  // namespace tess
