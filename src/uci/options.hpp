// The UCI options, the engine's identity, and where the book files of the
// options live.
#pragma once

#include <cstdint>
#include <string>

#include "book/location.hpp"
#include "engine/engine.hpp"
#include "search/strength.hpp"

namespace tess::uci {

constexpr std::int64_t DefaultMoveOverhead = 30;
constexpr std::int64_t MaxMoveOverhead = 5000;

struct Options {
    bool ponder = false;
    bool ownBook = true;
    std::string bookFile;
    std::int64_t moveOverhead = DefaultMoveOverhead;
    std::int64_t hashMegabytes = DefaultHashMegabytes;
    std::int64_t threads = 1;
    std::int64_t multiPV = 1;
    bool limitStrength = false;
    std::int64_t elo = MaxLevelElo;
    SearchAlgorithmKind search = SearchAlgorithmKind::Strong;
    // Castling is read and written as the king taking its own rook.
    bool chess960 = false;
    // Info lines carry the chances of win, draw and loss beside the score.
    bool showWdl = false;
};

// What a "setoption" line asks of the engine's objects besides the options.
enum class OptionChange { None, BookFile, Hash, ClearHash, Threads, Search };

// "id" lines, the options with their defaults, "uciok".
void SendIdentity();
// Reads a "setoption" line into options. A spin's value out of its range
// is clamped; a value that is not a number is refused on an "info string"
// line and changes nothing.
OptionChange SetOption(Options& options, const std::string& line);

// The book files of the options: the console game's own (the working
// directory's, else the installed book with its cached compiled books), or
// a named source whose compiled books go to the working directory under a
// hashed name.
BookFiles BookFilesFor(const Options& options);
// The book files of the options with both colours' books compiled; afresh
// removes the compiled books of a named source first.
BookFiles CompileBooks(const Options& options, bool afresh);

}  // namespace tess::uci
