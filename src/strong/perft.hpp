// Perft: the number of leaf nodes of the legal move tree, the standard
// check of a move generator against published counts.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "strong/move.hpp"
#include "strong/position.hpp"

namespace tess::strong {

// The number of move sequences of exactly depth plies from board (1 for
// depth 0).
std::uint64_t Perft(const Board& board, int depth);

// Perft split by the first move: each legal move with the leaf count below
// it (depth - 1 plies after it), in generation order. Empty for depth 0.
std::vector<std::pair<Move, std::uint64_t>> Divide(const Board& board, int depth);

}  // namespace tess::strong
