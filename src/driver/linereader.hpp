// Console line reader: the console's line rules (63 characters, the rest of
// a longer line cut) over the program's byte reader of standard input, so
// the non-blocking input test can see a line that is already buffered.
#pragma once

#include "board/bytereader.hpp"

namespace tess {

constexpr int LineChars = 63;  // characters kept of one line

// Reads the next line of in into line (line end removed, cut to LineChars
// characters, the rest of a longer line discarded). Returns false at the
// end of input.
bool ReadConsoleLine(ByteReader& in, char (&line)[LineChars + 1]);

}  // namespace tess
