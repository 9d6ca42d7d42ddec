// What the UCI front end prints: its lines, and the search's reports in
// UCI's units (scores in hundredths of a pawn or moves to mate).
#pragma once

#include <string>

#include "engine/request.hpp"

namespace tess::uci {

// Writes line and a line feed to standard output, flushed.
void Send(const std::string& line);

// "cp 31", "mate 3", "mate -2".
std::string ScoreText(const EngineScore& score);

// The "info" line of an iteration's report (at most MaxShownMoves moves of
// its line): numbered with "multipv" when the report is one of two or more
// lines shown.
std::string InfoLine(const EngineReport& report, bool chess960);

}  // namespace tess::uci
