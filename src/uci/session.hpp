// The UCI front end: the protocol loop over standard input and output.
#pragma once

namespace tess::uci {

// Runs the UCI protocol for the rest of the process, the line "uci" having
// been read already: answers it, then reads commands until "quit" or the
// end of input. Returns the program's exit status.
int RunUci();

// The same loop without the greeting, reading until "quit" or the end of
// input (tests and fuzzing; the reader's descriptor is set by the caller).
void RunSession();

// Caps every later search at this many plies (tests and fuzzing; the
// engine's own limit still holds).
void CapSearchDepth(int depth);

}  // namespace tess::uci
