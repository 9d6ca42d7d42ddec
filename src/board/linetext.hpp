// Whole lines of text over the byte reader, for the front ends whose
// commands may be long (a FEN, a line of moves): any length read, at most
// a given number of characters kept.
#pragma once

#include <cstddef>
#include <string>

#include "board/bytereader.hpp"

namespace tess {

// Reads the next line into line without its "\n" (and one "\r" before it),
// keeping at most keep characters; the rest of a longer line is read and
// dropped. False at the end of input when no character was left.
bool ReadTextLine(ByteReader& in, std::string& line, std::size_t keep);

}  // namespace tess
