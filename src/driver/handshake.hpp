// Start-up protocol lines: colour, clock and mode.
#pragma once

namespace tess {

inline namespace handshake_state {
// Whole seconds per move, derived from "level".
inline int TimePerMove = 0;
// Whole seconds of increment ("level 0 m inc").
inline int Increment = 0;
}  // namespace handshake_state

// Reads lines until "go" or "time"; ends the program on "quit" or at the end
// of input.
void RunHandshake();
// Applies one "level" line to TimePerMove and Increment (prints the standard
// clock message when the moves field is not 0).
void ApplyLevelLine(const char* line);

}  // namespace tess
