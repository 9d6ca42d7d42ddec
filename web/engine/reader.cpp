// The byte reader's source in the browser build, in place of the one over a
// file descriptor.
//
// The worker script (worker.js) keeps the messages the page posts in a queue
// of lines. ReadSome takes the oldest with its line end; when the queue is
// empty it suspends the engine (Asyncify) until a message arrives, so the
// worker stays free to receive it.
//
// A search polls Readiness every few milliseconds, but the worker receives
// messages only while the engine is suspended: so Readiness, once
// YieldInterval milliseconds have passed since the engine last gave the
// worker back its message loop, suspends the engine for one turn of that
// loop (Asyncify unwinds the search's stack and rewinds it afterwards).
// The lines posted meanwhile are then in the queue, and "stop", "isready"
// and "ponderhit" reach the search as they reach the native engine's.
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

// Suspends for one turn of the worker's message loop (worker.js says how).
EM_ASYNC_JS(void, TessYield, (), {
    await new Promise(resolve => Module.tessYield(resolve));
});
// clang-format on

namespace tess {

namespace {

// The longest the worker goes without receiving messages while the engine
// searches (milliseconds): a "stop" waits at most about this long.
constexpr double YieldInterval = 5;

}  // namespace

struct ByteReader::SourceState {
    // The part of a taken line that did not fit the reader's room yet.
    std::string pending;
    // When the engine last gave the worker its message loop (milliseconds
    // of emscripten_get_now).
    double lastYield = 0;
};

int ByteReader::Readiness() {
    if (source_ == nullptr) source_ = std::make_shared<SourceState>();
    if (!source_->pending.empty()) return 1;
    if (TessQueuedLines() > 0) return 1;
    const double now = emscripten_get_now();
    if (now - source_->lastYield >= YieldInterval) {
        TessYield();
        source_->lastYield = emscripten_get_now();
    }
    return TessQueuedLines() > 0 ? 1 : 0;
}

int ByteReader::ReadSome(char* to, int room) {
    if (source_ == nullptr) source_ = std::make_shared<SourceState>();
    std::string& pending = source_->pending;
    if (pending.empty()) {
        while (TessQueuedLines() == 0) TessAwaitLine();
        source_->lastYield = emscripten_get_now();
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
