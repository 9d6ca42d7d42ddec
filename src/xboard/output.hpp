// What the xboard front end prints: whole lines, flushed at once, and the
// numbers of its thinking lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.hpp"
#include "board/position.hpp"

namespace tess::xboard {

// Writes line and a line feed, and flushes.
void Send(const std::string& line);
// A search score (engine units, from the side to move) as the protocol
// wants it: centipawns, or 100000 + N for a mate in N moves (negative when
// the side to move is mated).
int ProtocolScore(int score);
// "ply score time nodes pv": time in centiseconds, the line as legal moves.
std::string ThinkingLine(const Position& root, int depth, int score, std::int64_t ms,
                         std::int64_t nodes, const std::vector<Move>& line);

}  // namespace tess::xboard
