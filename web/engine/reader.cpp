// The UCI front end's line reader in the browser build, in place of the one
// over file descriptor 0.
//
// The worker script (worker.js) keeps the messages the page posts in a queue
// of lines. ReadLine takes the oldest; when the queue is empty it suspends
// the engine (Asyncify) until a message arrives, so the worker stays free to
// receive it. LineWaiting, which the search polls, only looks at the queue:
// while a search runs the worker cannot receive messages, so a search ends by
// its own limits or by the page ending the worker.
#include "uci/reader.hpp"

#include <emscripten.h>

#include <string>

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

namespace tess::uci {

bool ReadLine(std::string& line) {
    while (TessQueuedLines() == 0) TessAwaitLine();
    const int bytes = TessFirstLineBytes();
    std::string text(static_cast<std::size_t>(bytes) + 1, '\0');
    TessTakeLine(text.data(), bytes + 1);
    text.resize(static_cast<std::size_t>(bytes));
    if (text.size() > MaxLineChars) text.resize(MaxLineChars);
    line = text;
    return true;
}

bool LineWaiting() { return TessQueuedLines() > 0; }

// The browser build has no descriptor to read.
void ResetReader(int) {}

}  // namespace tess::uci
