// Console line reader: the console's line rules (63 characters, the rest of
// a longer line cut) over the program's byte reader of standard input, so
// the non-blocking input test can see a line that is already buffered.
#pragma once

#include "board/bytereader.hpp"

namespace tess {

constexpr int LineChars = 63;  // characters kept of one line

// Reads the next line into line (line end removed, cut to 63 characters, the
// rest of a longer line discarded). Returns false at the end of input.
bool ReadInputLine(char (&line)[LineChars + 1]);
// True when a complete line (or the end of input) is already in the buffer.
bool InputLineBuffered();
// Reads from fd from now on, with an empty buffer (tests and tools).
void ResetLineReader(int fd);
// Puts bytes already taken from the descriptor (the program's first line)
// in front of what is read next, so that they are read as if never taken.
// At most the buffer's size is kept.
void PreloadInput(const char* bytes, int count);
// The descriptor being read.
int LineReaderFd();
// The byte reader under the console's lines (standard input unless reset);
// main reads the program's first line through it, and hands it to the UCI
// front end when that line is "uci".
ByteReader& ConsoleBytes();

}  // namespace tess
