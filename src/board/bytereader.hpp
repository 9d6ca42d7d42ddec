// One byte reader below both front ends: a file descriptor and a buffer of
// its own. Keeping the bytes ourselves (instead of stdio) lets the
// non-blocking test see a line that already sits in the buffer, which
// poll() on the descriptor cannot. The line rules (how long a line may be,
// what happens to the rest of a longer one) are each front end's own; this
// reader only hands out bytes.
#pragma once

#include <cstddef>
#include <memory>

namespace tess {

class ByteReader {
  public:
    static constexpr int BufferSize = 4096;

    explicit ByteReader(int fd = 0) : fd_(fd) {}
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    // Reads from fd from now on, with an empty buffer.
    void Reset(int fd);
    int Fd() const { return fd_; }

    // The bytes buffered and not yet taken; when none are, waits for the
    // descriptor to give some. A count of 0 means the end of input.
    const char* Data() const { return buffer_ + readPos_; }
    int Available();
    // Takes count of the bytes Available reported.
    void Consume(int count) { readPos_ += count; }
    // Takes the next byte into c; false at the end of input.
    bool NextByte(char& c);

    // True when a complete line (a "\n") or the end of input is already in
    // the buffer; reads nothing.
    bool LineBuffered() const;
    // True when a complete line, or the end of input, can be read without
    // waiting: LineBuffered, else what poll() finds on the descriptor is
    // read in behind the part of a line already held. A full buffer counts
    // as waiting (a long line is then read through).
    bool LineWaiting();
    // Waits until a "\n" is buffered, the input ends or the buffer is full,
    // and returns how many bytes are buffered (nothing is taken).
    int FillLine();

    // Puts bytes in front of what is read next (at most the buffer's size;
    // what was buffered is dropped).
    void Preload(const char* bytes, int count);

    // What the source can tell without waiting: 1 when bytes or the end of
    // input can be had at once, 0 when reading would wait, -1 when the query
    // itself failed. Bytes already buffered do not count.
    int Readiness();

    // What the platform's source keeps between calls about the descriptor,
    // defined and made by the platform file that needs it (none on POSIX).
    // Shared, so that a thread of the source's own may hold it past the
    // reader's end.
    struct SourceState;

  private:
    // Where the bytes come from, with Readiness: the platform's file
    // (descriptor_posix.cpp, descriptor_windows.cpp; the browser build has
    // its own). ReadSome waits for bytes and reads at most room of them into
    // to; the count, 0 at the end of input or on a lasting error, -1 when
    // interrupted before any byte came (try again).
    int ReadSome(char* to, int room);
    // Bytes or the end of input can be had without waiting.
    bool Ready() { return Readiness() > 0; }
    // Moves the untaken bytes to the front of the buffer.
    void Compact();
    // Reads once into the free room behind the buffered bytes (blocking);
    // false at the end of input or a lasting error.
    bool ReadMore();

    int fd_;
    // Bytes read from the descriptor and not yet taken: [readPos_, fillPos_).
    char buffer_[BufferSize];
    int readPos_ = 0;
    int fillPos_ = 0;
    // Set once read() has reported the end of input or a lasting error.
    bool ended_ = false;
    std::shared_ptr<SourceState> source_;
};

}  // namespace tess
