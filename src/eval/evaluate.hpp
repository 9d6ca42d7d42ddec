// Static positional evaluation (material is kept by the search).
#pragma once

#include <cstdint>

namespace tess {

// Positional score from the engine's side in PieceValue units. With both hash
// halves 0 the evaluation cache is bypassed; likewise the pawn cache.
int Evaluate(std::uint32_t hashLow, std::uint32_t hashHigh, std::uint32_t pawnLow,
             std::uint32_t pawnHigh);
// Pawn-structure sum in tenths.
int EvaluatePawns(std::uint32_t pawnLow, std::uint32_t pawnHigh);

int OwnPawnIsolated(int s);
int OwnPawnBackward(int s);
int OwnPawnPassed(int s);
int OppPawnIsolated(int s);
int OppPawnBackward(int s);
int OppPawnPassed(int s);

int CountOwnRookMoves(int s);
int CountOwnBishopMoves(int s);
int CountOppRookMoves(int s);
int CountOppBishopMoves(int s);

}  // namespace tess
