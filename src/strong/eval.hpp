// The strong search's static evaluation: material, piece placement,
// mobility, pawn structure, king safety, piece terms and threats, blended
// between middlegame and endgame by the material left.
#pragma once

#include "strong/position.hpp"

namespace tess::strong {

// Evaluations stay strictly inside +-EvalLimit, well clear of mate scores.
constexpr int EvalLimit = 10000;

// The position's value in centipawns for the side to move. Needs no state
// beyond the board and is safe to call from several threads at once.
int Evaluate(const Board& board);

}  // namespace tess::strong
