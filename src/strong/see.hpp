// Static exchange evaluation: what a capture sequence on one square wins,
// with each side taking back with its least valuable attacker.
#pragma once

#include "strong/move.hpp"
#include "strong/position.hpp"

namespace tess::strong {

// The material values the exchange counts in (centipawns; the king never
// counts, as it is taken last or not at all).
constexpr int SeeValue[PieceTypeCount + 1] = {100, 320, 330, 500, 950, 0, 0};

// Whether playing m, a legal move of the side to move, wins at least
// threshold in the exchange on its square when both sides may stop
// capturing whenever it suits them.
bool SeeAtLeast(const Board& board, Move m, int threshold);

}  // namespace tess::strong
