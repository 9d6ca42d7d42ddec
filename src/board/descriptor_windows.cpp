// The byte reader's source on Windows: the handle behind a C runtime file
// descriptor, read with ReadFile.
//
// A GUI starts the engine with its input on an anonymous pipe, whose waiting
// bytes PeekNamedPipe counts without reading them. A console window gives
// input events instead: a line can be read without waiting once its Enter key
// has been pressed, so the test looks through the pending events for one.
// Window and mouse events are switched off at the first test, and what was
// typed before it is discarded, so that stray events do not pile up in the
// console's queue. Input redirected from a file never waits.
//
// Some pipes cannot be peeked: Wine, which runs the engine under Linux GUIs,
// gives a Linux pipe the pipe type but no PeekNamedPipe. Such a pipe is read
// by a thread of its own from the first failed peek on, into a buffer that
// the test and the reads then look at.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "board/bytereader.hpp"

namespace tess {

namespace {

// Untestable: a pipe that cannot be peeked and got no reading thread.
enum class Source { Unknown, Pipe, Console, File, ReadAhead, Untestable };

// The bytes a reading thread has taken from a pipe that cannot be peeked.
// The thread holds it as long as it runs: it may still wait in ReadFile when
// the reader or the program ends.
struct ReadAheadBuffer {
    std::mutex lock;
    std::condition_variable arrived;
    std::string bytes;
    bool ended = false;
};

void ReadAheadLoop(HANDLE handle, const std::shared_ptr<ReadAheadBuffer>& buffer) {
    char chunk[ByteReader::BufferSize];
    for (;;) {
        DWORD got = 0;
        const bool ok = ReadFile(handle, chunk, sizeof chunk, &got, nullptr) != 0;
        if (!ok && GetLastError() == ERROR_OPERATION_ABORTED) continue;
        std::lock_guard<std::mutex> hold(buffer->lock);
        if (!ok || got == 0) {
            buffer->ended = true;
            buffer->arrived.notify_all();
            return;
        }
        buffer->bytes.append(chunk, got);
        buffer->arrived.notify_all();
    }
}

// A reading thread for handle, with its buffer; null when no thread could
// be started.
std::shared_ptr<ReadAheadBuffer> StartReadAhead(HANDLE handle) {
    auto buffer = std::make_shared<ReadAheadBuffer>();
    try {
        std::thread(ReadAheadLoop, handle, buffer).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return buffer;
}

int ReadAheadReadiness(ReadAheadBuffer& buffer) {
    std::lock_guard<std::mutex> hold(buffer.lock);
    return !buffer.bytes.empty() || buffer.ended ? 1 : 0;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

constexpr DWORD WindowInputMode = 8;
constexpr DWORD MouseInputMode = 16;
// Console events looked at in one test; a queue fuller than this counts as
// waiting input (the read then takes what is there).
constexpr DWORD PeekRecords = 128;

Source Classify(HANDLE handle) {
    DWORD mode = 0;
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode)) {
        SetConsoleMode(handle, mode & ~(WindowInputMode | MouseInputMode));
        FlushConsoleInputBuffer(handle);
        return Source::Console;
    }
    return type == FILE_TYPE_PIPE ? Source::Pipe : Source::File;
}

int ConsoleReadiness(HANDLE handle) {
    DWORD pending = 0;
    if (!GetNumberOfConsoleInputEvents(handle, &pending)) return -1;
    if (pending == 0) return 0;
    INPUT_RECORD records[PeekRecords];
    DWORD seen = 0;
    if (!PeekConsoleInputA(handle, records, PeekRecords, &seen)) return -1;
    if (seen == PeekRecords) return 1;
    for (DWORD i = 0; i < seen; ++i) {
        const INPUT_RECORD& r = records[i];
        if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown &&
            r.Event.KeyEvent.wVirtualKeyCode == VK_RETURN)
            return 1;
    }
    return 0;
}

}  // namespace

// The handle read and what it is: the first test fixes its kind.
struct ByteReader::SourceState {
    HANDLE handle = INVALID_HANDLE_VALUE;
    Source kind = Source::Unknown;
    // Set when kind is ReadAhead.
    std::shared_ptr<ReadAheadBuffer> readAhead;

    int PipeReadiness() {
        DWORD available = 0;
        if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr))
            return available > 0 ? 1 : 0;
        const DWORD error = GetLastError();
        // The writer has closed its end: the read meets the end of input.
        if (error == ERROR_BROKEN_PIPE) return 1;
        if (error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION) return -1;
        readAhead = StartReadAhead(handle);
        if (readAhead == nullptr) {
            kind = Source::Untestable;
            return -1;
        }
        kind = Source::ReadAhead;
        return ReadAheadReadiness(*readAhead);
    }
};

int ByteReader::Readiness() {
    const HANDLE handle = HandleOf(fd_);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    if (source_ == nullptr || source_->handle != handle) {
        source_ = std::make_shared<SourceState>();
        source_->handle = handle;
        source_->kind = Classify(handle);
    }
    switch (source_->kind) {
    case Source::Pipe: return source_->PipeReadiness();
    case Source::Console: return ConsoleReadiness(handle);
    case Source::ReadAhead: return ReadAheadReadiness(*source_->readAhead);
    case Source::Untestable: return -1;
    default: return 1;
    }
}

int ByteReader::ReadSome(char* to, int room) {
    const HANDLE handle = HandleOf(fd_);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    if (source_ != nullptr && source_->handle == handle && source_->kind == Source::ReadAhead) {
        ReadAheadBuffer& buffer = *source_->readAhead;
        std::unique_lock<std::mutex> hold(buffer.lock);
        buffer.arrived.wait(hold, [&buffer] { return !buffer.bytes.empty() || buffer.ended; });
        const std::size_t n = std::min(buffer.bytes.size(), static_cast<std::size_t>(room));
        buffer.bytes.copy(to, n);
        buffer.bytes.erase(0, n);
        return static_cast<int>(n);
    }
    DWORD got = 0;
    if (!ReadFile(handle, to, static_cast<DWORD>(room), &got, nullptr)) {
        // Ctrl-C at a console aborts the read without ending the input.
        return GetLastError() == ERROR_OPERATION_ABORTED ? -1 : 0;
    }
    return static_cast<int>(got);
}

}  // namespace tess
