// Attack tables and attack detection.
#pragma once

#include <array>

#include "board/movegen.hpp"

namespace tess {

inline namespace attack_state {
// AttackTable[code][a][b] is 1 when a piece of that code on a attacks b on an
// empty board (only the frame blocks). Rows of non-piece codes stay 0.
inline std::array<std::array<std::array<int, 128>, 128>, 24> AttackTable{};
// Unit step from one square towards another on a shared line, indexed by
// (to - from) + StepOffset; 0 when the squares share no line.
constexpr int StepOffset = 77;
inline std::array<int, 155> StepTable{};
// Per ply, the square of the last attacker found there (a cache, may be stale).
inline std::array<int, MaxPly> LastAttacker{};
}  // namespace attack_state

// Fills AttackTable and StepTable; reads the OffBoard frame of Board.
void BuildAttackTables();
// 1 when AttackTable[piece][from][to] is 0.
int CannotAttack(int piece, int from, int to);
// 1 when some engine (opponent) piece attacks square on the current board.
int IsAttackedByOwn(int square);
int IsAttackedByOpp(int square);
// Number of engine (opponent) pieces attacking square.
int CountOwnAttackers(int square);
int CountOppAttackers(int square);
// Every capture onto square by the engine (opponent), written at Ply.
void GenOwnCapturesOn(int square);
void GenOppCapturesOn(int square);
// Clears LastAttacker (the tables are rebuilt by BuildAttackTables).
void ResetAttackState();

}  // namespace tess
