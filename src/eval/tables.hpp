// Material values, distance tables, positional tables and root preparation.
#pragma once

#include <array>

#include "board/position.hpp"

namespace tess {

// A pawn in the unit of the search's material balance and its scores.
constexpr int PawnValue = 105;

// Material values at start-up by piece code (a pawn is 105); a search
// rescales its own copy of the opponent's entries (PrepareMaterialValues).
extern const std::array<int, 32> StartPieceValue;
// Fixed values used to judge exchanges on one square (a pawn is 100).
extern const std::array<int, 32> ExchangeValue;
// |rank difference|, |file difference| and 12*(5 - both) by two squares.
extern const std::array<std::array<int, 99>, 99> RankDistance;
extern const std::array<std::array<int, 99>, 99> FileDistance;
extern const std::array<std::array<int, 99>, 99> KingProximity;

// Knight placement by square, for the engine and (board turned over) for the
// opponent; outpost weights; mobility bonuses by the number of squares.
extern const std::array<int, 100> OwnKnightSquare;
extern const std::array<int, 100> OppKnightSquare;
extern const std::array<int, 100> OwnOutpost;
extern const std::array<int, 100> OppOutpost;
extern const std::array<int, 14> BishopMobility;
extern const std::array<int, 15> RookMobility;

// Rescales the opponent's entries of pieceValue by the material ratio of
// pos and returns the balance (engine minus opponent, kings cancelled).
int PrepareMaterialValues(const Position& pos, std::array<int, 32>& pieceValue);
// 1 when pos counts as an endgame for the null move.
int EndgameFlagOf(const Position& pos);

}  // namespace tess
