// The UCI front end's line rules over the program's byte reader: lines of
// any length (a long game's "position" line runs to thousands of
// characters) with bounded memory.
#pragma once

#include <cstddef>
#include <string>

#include "board/bytereader.hpp"
#include "board/linetext.hpp"

namespace tess::uci {

// Characters kept of one line; the rest of a longer line is dropped.
constexpr std::size_t MaxLineChars = 64 * 1024;

// Reads the next line into line (the "\n" and one "\r" before it removed),
// keeping one character more than MaxLineChars so that LineTooLong can tell
// a line that was cut. Returns false at the end of input when no character
// was left.
inline bool ReadLine(ByteReader& in, std::string& line) {
    return ReadTextLine(in, line, MaxLineChars + 1);
}

// Whether line was cut to the reader's length.
inline bool LineTooLong(const std::string& line) { return line.size() > MaxLineChars; }

}  // namespace tess::uci
