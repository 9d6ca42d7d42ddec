// The UCI front end's line reader.
#include "uci/reader.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tess::uci {

namespace {

constexpr int BlockSize = 4096;

// Bytes read from the descriptor and not yet taken; [ReadPos, FillPos).
char Block[BlockSize];
int ReadPos = 0;
int FillPos = 0;
int ReaderFd = 0;
// Set once read() has reported the end of input or a lasting error.
bool InputEnded = false;

// Refills the empty block; false when no byte could be read.
bool Refill() {
    ReadPos = 0;
    FillPos = 0;
    if (InputEnded) return false;
    for (;;) {
        const ssize_t n = read(ReaderFd, Block, BlockSize);
        if (n > 0) {
            FillPos = static_cast<int>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        InputEnded = true;
        return false;
    }
}

}  // namespace

bool ReadLine(std::string& line) {
    line.clear();
    bool seen = false;
    for (;;) {
        if (ReadPos == FillPos && !Refill()) break;
        const char* start = Block + ReadPos;
        const int available = FillPos - ReadPos;
        const void* end = std::memchr(start, '\n', available);
        const int take = end ? static_cast<int>(static_cast<const char*>(end) - start) : available;
        if (line.size() < MaxLineChars)
            line.append(start, std::min<std::size_t>(take, MaxLineChars - line.size()));
        seen = true;
        ReadPos += take;
        if (end) {
            ++ReadPos;  // the line feed
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
    }
    // A last line without its line feed still counts.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return seen;
}

bool LineWaiting() {
    if (InputEnded) return true;
    if (std::memchr(Block + ReadPos, '\n', FillPos - ReadPos) != nullptr) return true;
    pollfd p{ReaderFd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    // Bytes or the end of input are there: take them in after the part of a
    // line already held. Only a whole line (or the end) counts as waiting, so
    // a line that arrives in pieces never makes the search wait for the rest.
    if (ReadPos > 0) {
        std::memmove(Block, Block + ReadPos, FillPos - ReadPos);
        FillPos -= ReadPos;
        ReadPos = 0;
    }
    if (FillPos == BlockSize) return true;  // a long line: read it through
    const ssize_t n = read(ReaderFd, Block + FillPos, BlockSize - FillPos);
    if (n > 0) {
        FillPos += static_cast<int>(n);
    } else if (n == 0 || errno != EINTR) {
        InputEnded = true;
    }
    return InputEnded || FillPos == BlockSize || std::memchr(Block, '\n', FillPos) != nullptr;
}

void ResetReader(int fd) {
    ReaderFd = fd;
    ReadPos = 0;
    FillPos = 0;
    InputEnded = false;
}

}  // namespace tess::uci
