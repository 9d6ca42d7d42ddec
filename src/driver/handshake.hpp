// Start-up protocol lines: colour, clock and mode.
#pragma once

namespace tess {

// Reads lines until "go" or "time"; ends the program on "quit" or at the end
// of input.
void RunHandshake();
// Applies one "level" line to TimePerMove and Increment (prints the standard
// clock message when the moves field is not 0).
void ApplyLevelLine(const char* line);
// "st N": N seconds for every move, no time bank.
void ApplyFixedMoveTime(int seconds);
// "sd N": no iteration deeper than N full-width plies.
void ApplyDepthLimit(int depth);

}  // namespace tess
