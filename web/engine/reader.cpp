// The byte reader's source in the browser build, in place of the one over a
// file descriptor.
//
// The worker script (worker.js) keeps the messages the page posts in a queue
// of lines. ReadSome takes the oldest with its line end; when the queue is
// empty it suspends the engine (Asyncify) until a message arrives, so the
// worker stays free to receive it. Readiness, which the search polls, only looks
// at the queue: while a search runs the worker cannot receive messages, so a
// search ends by its own limits or by the page ending the worker.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>

#include "board/bytereader.hpp"

// clang-format off
EM_JS(int, TessQueuedLines, (), {
    return Module.tessLines.length;
});

// Bytes of the oldest queued line in UTF-8, without its terminating zero.
EM_JS(int, TessFirstLineBytes, (), {
    return lengthBytesUTF8(Module.tessLines[0]);
});

// Copies the oldest queued line into buffer (room bytes with the zero) and
// drops it from the queue.
EM_JS(void, TessTakeLine, (char* buffer, int room), {
    stringToUTF8(Module.tessLines.shift(), buffer, room);
});

// Suspends until the queue holds a line.
EM_ASYNC_JS(void, TessAwaitLine, (), {
    await new Promise(resolve => { Module.tessLineArrived = resolve; });
});
// clang-format on

namespace tess {

struct ByteReader::SourceState {
    // The part of a taken line that did not fit the reader's room yet.
    std::string pending;
};

int ByteReader::Readiness() {
    const bool held = source_ != nullptr && !source_->pending.empty();
    return held || TessQueuedLines() > 0 ? 1 : 0;
}

int ByteReader::ReadSome(char* to, int room) {
    if (source_ == nullptr) source_ = std::make_shared<SourceState>();
    std::string& pending = source_->pending;
    if (pending.empty()) {
        while (TessQueuedLines() == 0) TessAwaitLine();
        const int bytes = TessFirstLineBytes();
        std::string text(static_cast<std::size_t>(bytes) + 1, '\0');
        TessTakeLine(text.data(), bytes + 1);
        text.resize(static_cast<std::size_t>(bytes));
        pending = text + '\n';
    }
    const int n = std::min(room, static_cast<int>(pending.size()));
    pending.copy(to, static_cast<std::size_t>(n));
    pending.erase(0, static_cast<std::size_t>(n));
    return n;
}

}  // namespace tess
