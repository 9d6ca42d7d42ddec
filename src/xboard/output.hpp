// What the xboard front end prints: whole lines, flushed at once, and the
// numbers of its thinking lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/request.hpp"

namespace tess::xboard {

// Writes line and a line feed, and flushes.
void Send(const std::string& line);
// A search score (from the side to move) as the protocol wants it:
// centipawns, or 100000 + N for a mate in N moves (negative when the side
// to move is mated).
int ProtocolScore(const EngineScore& score);
// "ply score time nodes pv": time in centiseconds.
std::string ThinkingLine(int depth, const EngineScore& score, std::int64_t ms, std::int64_t nodes,
                         const std::vector<strong::Move>& line, bool chess960);

}  // namespace tess::xboard
