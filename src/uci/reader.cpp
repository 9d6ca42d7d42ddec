// The UCI front end's line rules.
#include "uci/reader.hpp"

#include <algorithm>
#include <cstring>

namespace tess::uci {

bool ReadLine(ByteReader& in, std::string& line) {
    line.clear();
    bool seen = false;
    for (;;) {
        const int available = in.Available();
        if (available == 0) break;
        const char* start = in.Data();
        const void* end = std::memchr(start, '\n', available);
        const int take = end ? static_cast<int>(static_cast<const char*>(end) - start) : available;
        if (line.size() < MaxLineChars)
            line.append(start, std::min<std::size_t>(take, MaxLineChars - line.size()));
        seen = true;
        in.Consume(take);
        if (end) {
            in.Consume(1);  // the line feed
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
    }
    // A last line without its line feed still counts.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return seen;
}

}  // namespace tess::uci
