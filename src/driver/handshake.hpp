// Start-up protocol lines: colour, clock and mode.
#pragma once

namespace tess {

// Reads lines until "go" or "time"; ends the program on "quit" or at the end
// of input.
void RunHandshake();
// Applies one "level" line to TimePerMove and Increment (prints the standard
// clock message when the moves field is not 0).
void ApplyLevelLine(const char* line);

}  // namespace tess
