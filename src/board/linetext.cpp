// Whole lines of text over the byte reader.
#include "board/linetext.hpp"

#include <algorithm>
#include <cstring>

namespace tess {

bool ReadTextLine(ByteReader& in, std::string& line, std::size_t keep) {
    line.clear();
    bool any = false;
    for (;;) {
        const int count = in.Available();
        if (count == 0) break;
        const char* bytes = in.Data();
        const char* feed = static_cast<const char*>(std::memchr(bytes, '\n', count));
        const int part = feed ? static_cast<int>(feed - bytes) : count;
        // Beyond keep nothing is stored, but the loop still consumes up to the newline, so the
        // next call starts on a new line.
        if (line.size() < keep) line.append(bytes, std::min<std::size_t>(part, keep - line.size()));
        // A lone newline counts too, so a blank line returns true.
        any = true;
        in.Consume(feed ? part + 1 : part);
        if (feed) break;
    }
    // Waits until the loop ends, since "\r" and "\n" may come in separate chunks.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

}  // namespace tess
