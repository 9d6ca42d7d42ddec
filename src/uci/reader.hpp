// The UCI front end's line reader over a file descriptor, with a buffer of
// its own: lines of any length (a long game's "position" line runs to
// thousands of characters), bounded memory, and a non-blocking test that
// sees a line already sitting in the buffer.
#pragma once

#include <string>

namespace tess::uci {

// Characters kept of one line; the rest of a longer line is dropped.
constexpr std::size_t MaxLineChars = 64 * 1024;

// Reads the next line into line (the "\n" and one "\r" before it removed).
// Returns false at the end of input when no character was left.
bool ReadLine(std::string& line);
// True when a whole line, or the end of input, can be read without waiting.
bool LineWaiting();
// Reads from fd from now on, with an empty buffer (tests and fuzzing).
void ResetReader(int fd);

}  // namespace tess::uci
