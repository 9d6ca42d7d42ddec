// Start-up protocol lines: colour, clock and mode.
#pragma once

#include <string>
#include <vector>

#include "board/bytereader.hpp"

namespace tess {

// Another front end that takes the process over when a "protover N" line
// with N >= 2 arrives during the start-up: it gets the console's reader and
// the start-up lines read before that one, and returns the exit status.
// Without one the start-up answers version 2 itself and goes on as ever.
using ProtocolHandoff = int (*)(ByteReader& in, const std::vector<std::string>& earlier);
void SetProtocolHandoff(ProtocolHandoff handoff);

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
// "elo N": the engine plays at the strength of rating N (MinLevelElo to
// MaxLevelElo; below the top it does not think on the user's time).
void ApplyStrengthLine(const char* line);

}  // namespace tess
