// The UCI options, the engine's identity, and where the book files of the
// options live.
#pragma once

#include <cstdint>
#include <string>

namespace tess::uci {

constexpr std::int64_t DefaultMoveOverhead = 30;
constexpr std::int64_t MaxMoveOverhead = 5000;
// The table in MiB: the default is the table a fresh engine starts with.
constexpr std::int64_t DefaultHashMegabytes = 8;
constexpr std::int64_t MinHashMegabytes = 1;
constexpr std::int64_t MaxHashMegabytes = 65536;

struct Options {
    bool ponder = false;
    bool ownBook = true;
    std::string bookFile;
    std::int64_t moveOverhead = DefaultMoveOverhead;
    std::int64_t hashMegabytes = DefaultHashMegabytes;
    std::int64_t threads = 1;
};

// What a "setoption" line asks of the engine's objects besides the options.
enum class OptionChange { None, Hash, ClearHash, Threads };

// "id" lines, the options with their defaults, "uciok".
void SendIdentity(const Options& options);
// Reads a "setoption" line into options (a book file is compiled at once).
// A spin's value out of its range is clamped; a value that is not a number
// is refused on an "info string" line and changes nothing.
OptionChange SetOption(Options& options, const std::string& line);

// Puts the book files of the options in place: the console game's own (the
// working directory's, else the installed book with its cached compiled
// books), or a named source whose compiled books go to the working
// directory under a hashed name.
void PlaceBookFiles(const Options& options);
// Places the book files and compiles both colours' books; afresh removes
// the compiled books of a named source first.
void CompileBooks(const Options& options, bool afresh);

}  // namespace tess::uci
