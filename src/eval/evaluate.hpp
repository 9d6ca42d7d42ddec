// Static positional evaluation (material is kept by the search).
#pragma once

#include <array>
#include <cstdint>

#include "board/movegen.hpp"
#include "board/position.hpp"
#include "eval/cache.hpp"
#include "eval/tables.hpp"

namespace tess {

// What one search's evaluation keeps: the piece values and endgame flag of
// its root, and its two caches.
struct EvalState {
    // Material value by piece code, the unit of the search's running balance
    // (a pawn is 105). Opponent entries 18-22 are rescaled before every search.
    std::array<int, 32> PieceValue = StartPieceValue;
    // 1 when the position counts as an endgame for the null move.
    int EndgameFlag = 0;
    // Evaluate results keyed by HashKey.
    CacheTable EvalCache;
    // EvaluatePawns sums keyed by PawnHashKey.
    CacheTable PawnCache;
};

// Positional score from the engine's side in PieceValue units. With both hash
// halves 0 the evaluation cache is bypassed; likewise the pawn cache. Unless
// answered from the cache it clears both king-capture flags, leaves the
// mobility counts in OwnMoveIndex/OppMoveIndex (at the base of Ply + 1) and
// writes LastAttacker[Ply + 1]; Ply is the same on return.
int Evaluate(Position& pos, MoveStack& ms, EvalState& ev, std::uint32_t hashLow,
             std::uint32_t hashHigh, std::uint32_t pawnLow, std::uint32_t pawnHigh);
// Pawn-structure sum in tenths, from the engine's side.
int EvaluatePawns(const Position& pos, EvalState& ev, std::uint32_t pawnLow,
                  std::uint32_t pawnHigh);

// 1 when no friendly pawn stands on a neighbouring file (ranks 2 to 7).
int OwnPawnIsolated(const Position& pos, int s);
// 1 when no friendly pawn stands on a neighbouring file on s's rank or behind.
int OwnPawnBackward(const Position& pos, int s);
// 1 when no enemy pawn stands ahead on s's file or a neighbouring file.
int OwnPawnPassed(const Position& pos, int s);
int OppPawnIsolated(const Position& pos, int s);
int OppPawnBackward(const Position& pos, int s);
int OppPawnPassed(const Position& pos, int s);

// Squares the rook or bishop on s reaches (empty cells and a final enemy
// piece), counted in the side's write index from Ply * 128.
int CountOwnRookMoves(Position& pos, MoveStack& ms, int s);
int CountOwnBishopMoves(Position& pos, MoveStack& ms, int s);
int CountOppRookMoves(Position& pos, MoveStack& ms, int s);
int CountOppBishopMoves(Position& pos, MoveStack& ms, int s);

}  // namespace tess
