// Material values, distance tables, positional tables and root preparation.
#pragma once

#include <array>

namespace tess {

inline namespace table_state {
// Material value by piece code, the unit of the search's running balance
// (a pawn is 105). Opponent entries 18-22 are rescaled before every search.
inline std::array<int, 32> PieceValue{};
// Fixed values used to judge exchanges on one square (a pawn is 100).
inline std::array<int, 32> ExchangeValue{};
// |rank difference|, |file difference| and 12*(5 - both) by two squares.
inline std::array<std::array<int, 99>, 99> RankDistance{};
inline std::array<std::array<int, 99>, 99> FileDistance{};
inline std::array<std::array<int, 99>, 99> KingProximity{};
// 1 when the position counts as an endgame for the null move.
inline int EndgameFlag = 0;
}  // namespace table_state

// Knight placement by square, for the engine and (board turned over) for the
// opponent; outpost weights; mobility bonuses by the number of squares.
extern const std::array<int, 100> OwnKnightSquare;
extern const std::array<int, 100> OppKnightSquare;
extern const std::array<int, 100> OwnOutpost;
extern const std::array<int, 100> OppOutpost;
extern const std::array<int, 14> BishopMobility;
extern const std::array<int, 15> RookMobility;

// Start-up values of PieceValue and ExchangeValue.
void InitMaterialTables();
void InitDistanceTables();
// Rescales the opponent's values by the material ratio and returns the
// balance (engine minus opponent, kings cancelled).
int PrepareMaterialValues();
void SetEndgameFlag();
// Start-up values of the material and distance tables; EndgameFlag 0.
void ResetEvalTables();

}  // namespace tess
