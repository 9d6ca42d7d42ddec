// What the UCI front end prints: its lines, and the search's reports in
// UCI's units (scores in hundredths of a pawn or moves to mate).
#pragma once

#include <cstdint>
#include <string>

#include "board/board.hpp"
#include "board/position.hpp"

namespace tess::uci {

// Writes line and a line feed to standard output, flushed.
void Send(const std::string& line);

// "cp 31", "mate 3", "mate -2" for a score from the engine's side.
std::string ScoreText(int score);

// What an "info" line of a completed iteration tells.
struct IterationInfo {
    int depth = 0;
    // The deepest ply from the root that the iteration reached.
    int seldepth = 0;
    // The line's place among several (0: the only line, not numbered).
    int multipv = 0;
    int score = 0;
    // The score is only a lower bound.
    bool lowerBound = false;
    std::int64_t ms = 0;
    std::int64_t nodes = 0;
    // The table's fill in per mille.
    int hashfull = 0;
};

// The "info" line of a completed iteration with its line (at most
// MaxPVMoves moves of line, which ends at a move from 0 or after count
// moves; engine-relative to root).
std::string InfoLine(const Position& root, const IterationInfo& info, const Move* line,
                     int count);

}  // namespace tess::uci
