// The UCI front end: the protocol loop over standard input and output.
#pragma once

#include "board/bytereader.hpp"
#include "search/limits.hpp"

namespace tess::uci {

// Runs the UCI protocol for the rest of the process, the line "uci" having
// been read from in already: answers it, then reads commands until "quit"
// or the end of input. Returns the program's exit status.
int RunUci(ByteReader& in);

// The same loop (with the greeting when greet is set), reading from in
// until "quit" or the end of input, every search capped at depthCap plies
// (tests and fuzzing; the engine's own limit still holds).
void RunSession(ByteReader& in, int depthCap = MaxSearchDepth, bool greet = false);

}  // namespace tess::uci
