// The byte reader of both front ends.
#include "board/bytereader.hpp"

#include <cstring>

namespace tess {

void ByteReader::Reset(int fd) {
    fd_ = fd;
    readPos_ = 0;
    fillPos_ = 0;
    ended_ = false;
    source_.reset();
}

void ByteReader::Compact() {
    if (readPos_ == 0) return;
    std::memmove(buffer_, buffer_ + readPos_, fillPos_ - readPos_);
    fillPos_ -= readPos_;
    readPos_ = 0;
}

bool ByteReader::ReadMore() {
    if (ended_) return false;
    Compact();
    if (fillPos_ == BufferSize) return true;
    for (;;) {
        const int n = ReadSome(buffer_ + fillPos_, BufferSize - fillPos_);
        if (n > 0) {
            fillPos_ += n;
            return true;
        }
        if (n < 0) continue;
        ended_ = true;  // end of input, or an error that will not go away
        return false;
    }
}

int ByteReader::Available() {
    if (readPos_ == fillPos_) {
        readPos_ = fillPos_ = 0;
        if (!ReadMore()) return 0;
    }
    return fillPos_ - readPos_;
}

bool ByteReader::NextByte(char& c) {
    if (Available() == 0) return false;
    c = buffer_[readPos_++];
    return true;
}

bool ByteReader::LineBuffered() const {
    if (ended_) return true;
    return std::memchr(buffer_ + readPos_, '\n', fillPos_ - readPos_) != nullptr;
}

bool ByteReader::LineWaiting() {
    if (LineBuffered()) return true;
    if (!Ready()) return false;
    // Bytes or the end of input are there. Only a whole line (or the end)
    // counts as waiting, so a line that arrives in pieces never makes the
    // caller wait for the rest.
    Compact();
    if (fillPos_ == BufferSize) return true;
    const int n = ReadSome(buffer_ + fillPos_, BufferSize - fillPos_);
    if (n > 0) {
        fillPos_ += n;
    } else if (n == 0) {
        ended_ = true;
    }
    return ended_ || fillPos_ == BufferSize || std::memchr(buffer_, '\n', fillPos_) != nullptr;
}

int ByteReader::FillLine() {
    while (!LineBuffered()) {
        Compact();
        if (fillPos_ == BufferSize || !ReadMore()) break;
    }
    return fillPos_ - readPos_;
}

void ByteReader::Preload(const char* bytes, int count) {
    count = count < 0 ? 0 : (count > BufferSize ? BufferSize : count);
    std::memcpy(buffer_, bytes, count);
    readPos_ = 0;
    fillPos_ = count;
}

}  // namespace tess
