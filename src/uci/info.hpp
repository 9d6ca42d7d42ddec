// What the UCI front end prints: its lines, and the search's reports in
// UCI's units (scores in hundredths of a pawn or moves to mate).
#pragma once

#include <cstdint>
#include <string>

#include "board/board.hpp"
#include "board/position.hpp"
#include "search/limits.hpp"

namespace tess::uci {

// Writes line and a line feed to standard output, flushed.
void Send(const std::string& line);

// "cp 31", "mate 3", "mate -2" for a score from the engine's side.
std::string ScoreText(int score);

// The "info" line of an iteration's report (at most MaxPVMoves moves of its
// line, engine-relative to root): numbered with "multipv" when the report
// is one of two or more lines shown.
std::string InfoLine(const Position& root, const SearchReport& report);

}  // namespace tess::uci
