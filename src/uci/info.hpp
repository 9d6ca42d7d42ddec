// What the UCI front end prints: its lines, and the search's reports in
// UCI's units (scores in hundredths of a pawn or moves to mate).
#pragma once

#include <optional>
#include <string>

#include "engine/request.hpp"

namespace tess::uci {

// Writes line and a line feed to standard output, flushed.
void Send(const std::string& line);

// "cp 31", "mate 3", "mate -2".
std::string ScoreText(const EngineScore& score);

// The "info" line of an iteration's report (at most MaxShownMoves moves of
// its line): numbered with "multipv" when the report is one of two or more
// lines shown; with wdlMaterial (the root's material, see WdlMaterial) the
// score is followed by its "wdl".
std::string InfoLine(const EngineReport& report, bool chess960,
                     std::optional<int> wdlMaterial = std::nullopt);

}  // namespace tess::uci
