// Attack tables and attack detection.
#pragma once

#include <array>
#include <cstdint>

#include "board/movegen.hpp"
#include "board/position.hpp"

namespace tess {

// Built once when the program starts; constant afterwards.
// AttackTable[code][a][b] is 1 when a piece of that code on a attacks b on an
// empty board (only the frame blocks). Rows of non-piece codes stay 0.
extern const std::array<std::array<std::array<int, 128>, 128>, 24> AttackTable;
// The same facts packed by target: bit c of AttackMask[b][a] is
// AttackTable[c][a][b]. The attack tests scan many pieces against one
// target, and this row of 128 words stays in the cache where the full table
// would not.
extern const std::array<std::array<std::uint32_t, 128>, 128> AttackMask;
// NearMask[c][a]: the union of AttackMask[b][a] over c and its eight
// neighbours b; a piece with no bit here reaches none of them.
extern const std::array<std::array<std::uint32_t, 128>, 128> NearMask;
// Unit step from one square towards another on a shared line, indexed by
// (to - from) + StepOffset; 0 when the squares share no line.
constexpr int StepOffset = 77;
extern const std::array<int, 155> StepTable;

// 1 when AttackTable[piece][from][to] is 0.
int CannotAttack(int piece, int from, int to);
// 1 when some engine (opponent) piece attacks square on the current board.
int IsAttackedByOwn(Position& pos, MoveStack& ms, int square);
int IsAttackedByOpp(Position& pos, MoveStack& ms, int square);
// Number of engine (opponent) pieces attacking square.
int CountOwnAttackers(Position& pos, MoveStack& ms, int square);
int CountOppAttackers(Position& pos, MoveStack& ms, int square);
// The sum of CountOwnAttackers (CountOppAttackers) over five squares, each
// centre or one of its eight neighbours, with LastAttacker left as the five
// calls in that order would leave it.
int CountOwnAttackersNear(Position& pos, MoveStack& ms, int centre, const int (&squares)[5]);
int CountOppAttackersNear(Position& pos, MoveStack& ms, int centre, const int (&squares)[5]);
// 1 when a listed opponent piece could capture an engine piece standing on
// square: what GenOppCaptures reports through OwnKingCapturable when square
// is OwnKingSquare. Leaves LastAttacker, the move stack and the flags alone.
int OppCanCapture(Position& pos, int square);
// The same for a listed engine piece and an opponent piece on square.
int OwnCanCapture(Position& pos, int square);
// Every capture onto square by the engine (opponent), written at Ply.
void GenOwnCapturesOn(Position& pos, MoveStack& ms, int square);
void GenOppCapturesOn(Position& pos, MoveStack& ms, int square);

}  // namespace tess
