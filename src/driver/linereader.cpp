// Console line reader over a file descriptor with a buffer of its own.
//
// Bytes are read in blocks into InputBuffer; a line is taken from it up to
// "\n". Keeping the bytes ourselves (instead of stdio) lets the non-blocking
// input test see a complete line that is already buffered, which poll() on
// the descriptor cannot.
#include "driver/linereader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tess {

namespace {

constexpr int InputBufferSize = 4096;

// The reader's state is private to this file; ResetLineReader starts it
// afresh on a descriptor.
// Bytes read from the descriptor and not yet taken; [ReadPos, FillPos).
char InputBuffer[InputBufferSize];
int ReadPos = 0;
int FillPos = 0;
// The descriptor being read (0: standard input).
int ReaderFd = 0;
// Set once read() has reported the end of input (or failed for good).
bool InputEnded = false;

// Refills the empty buffer; false when no byte could be read.
bool FillBuffer() {
    ReadPos = 0;
    FillPos = 0;
    if (InputEnded) return false;
    for (;;) {
        const ssize_t n = read(ReaderFd, InputBuffer, InputBufferSize);
        if (n > 0) {
            FillPos = static_cast<int>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        InputEnded = true;  // end of input, or an error that will not go away
        return false;
    }
}

}  // namespace

bool ReadInputLine(char (&line)[LineChars + 1]) {
    int kept = 0;       // characters stored in line
    int rawLength = 0;  // characters of the line seen, saturating above LineChars
    for (;;) {
        if (ReadPos == FillPos && !FillBuffer()) {
            // A last line without its line feed still counts as a line.
            line[kept] = '\0';
            return rawLength > 0;
        }
        const char c = InputBuffer[ReadPos++];
        if (c == '\n') {
            // "\r\n" ends a line too; a "\r" cut off with the tail of a long
            // line was never stored.
            if (rawLength > 0 && rawLength <= LineChars && line[kept - 1] == '\r') --kept;
            line[kept] = '\0';
            return true;
        }
        if (kept < LineChars) line[kept++] = c;
        if (rawLength <= LineChars) ++rawLength;
    }
}

bool InputLineBuffered() {
    if (InputEnded) return true;
    return std::memchr(InputBuffer + ReadPos, '\n', FillPos - ReadPos) != nullptr;
}

void ResetLineReader(int fd) {
    ReaderFd = fd;
    ReadPos = 0;
    FillPos = 0;
    InputEnded = false;
}

void PreloadInput(const char* bytes, int count) {
    count = count < 0 ? 0 : (count > InputBufferSize ? InputBufferSize : count);
    std::memcpy(InputBuffer, bytes, count);
    ReadPos = 0;
    FillPos = count;
}

int LineReaderFd() { return ReaderFd; }

}  // namespace tess
