// Static positional evaluation (material is kept by the search).
#pragma once

#include <cstdint>

namespace tess {

// Positional score from the engine's side in PieceValue units. With both hash
// halves 0 the evaluation cache is bypassed; likewise the pawn cache. Unless
// answered from the cache it clears both king-capture flags, leaves the
// mobility counts in OwnMoveIndex/OppMoveIndex (at the base of Ply + 1) and
// writes LastAttacker[Ply + 1]; Ply is the same on return.
int Evaluate(std::uint32_t hashLow, std::uint32_t hashHigh, std::uint32_t pawnLow,
             std::uint32_t pawnHigh);
// Pawn-structure sum in tenths, from the engine's side.
int EvaluatePawns(std::uint32_t pawnLow, std::uint32_t pawnHigh);

// 1 when no friendly pawn stands on a neighbouring file (ranks 2 to 7).
int OwnPawnIsolated(int s);
// 1 when no friendly pawn stands on a neighbouring file on s's rank or behind.
int OwnPawnBackward(int s);
// 1 when no enemy pawn stands ahead on s's file or a neighbouring file.
int OwnPawnPassed(int s);
int OppPawnIsolated(int s);
int OppPawnBackward(int s);
int OppPawnPassed(int s);

// Squares the rook or bishop on s reaches (empty cells and a final enemy
// piece), counted in the side's write index from Ply * 128.
int CountOwnRookMoves(int s);
int CountOwnBishopMoves(int s);
int CountOppRookMoves(int s);
int CountOppBishopMoves(int s);

}  // namespace tess
