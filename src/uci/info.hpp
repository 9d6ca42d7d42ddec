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

// The "info" line of a completed iteration: depth, score, time, nodes, nps,
// the table's fill in per mille, and the line (at most MaxPVMoves moves,
// engine-relative to root).
std::string InfoLine(const Position& root, int depth, int score, std::int64_t ms,
                     std::int64_t nodes, int hashfull, const Move* line);

}  // namespace tess::uci
