// Every weight of the strong search's evaluation, in centipawns as
// (middlegame, endgame) pairs unless said otherwise. The weights the tuner
// knows (`tessaline-tool tune`) were fitted to the engine's own games, from
// a start set by hand; the rest (the king's danger, the kings' distance to
// passed pawns, the phase and the endgame scales) are still set by hand.
#pragma once

#include <array>

#include "strong/bitboard.hpp"
#include "strong/score.hpp"

namespace tess::strong {

// ---------------------------------------------------------------- material

// By piece type; the king has no material value.
inline constexpr std::array<Score, PieceTypeCount> PieceValue = {
    S(103, 121), S(423, 398), S(458, 414), S(639, 674), S(1403, 1200), S(0, 0)};

// The game phase: weights of the non-pawn pieces left on the board (both
// sides); the full phase, all pieces on, is the middlegame.
inline constexpr std::array<int, PieceTypeCount> PhaseWeight = {0, 1, 1, 2, 4, 0};
constexpr int FullPhase = 24;

// ------------------------------------------------------- piece placement

// Placement tables are written for White, rank by rank from the first, for
// the a-d half of each rank; the e-h half mirrors it (e1 like d1, h1 like
// a1). Black reads them with the board turned over.
using HalfTable = std::array<std::array<Score, 4>, RankCount>;

constexpr std::array<Score, SquareCount> FullTable(const HalfTable& half) {
    std::array<Score, SquareCount> table{};
    for (int rank = 0; rank < RankCount; ++rank) {
        for (int file = 0; file < FileCount; ++file) {
            table[SquareAt(file, rank)] = half[rank][file < 4 ? file : 7 - file];
        }
    }
    return table;
}

inline constexpr HalfTable PawnHalf = {{
    {S(0, 0), S(0, 0), S(0, 0), S(0, 0)},
    {S(-6, 4), S(13, -1), S(-5, 6), S(-7, 6)},
    {S(0, -1), S(-5, -6), S(-6, -2), S(3, 3)},
    {S(-5, 8), S(-6, 8), S(9, -2), S(19, -7)},
    {S(12, 10), S(5, 2), S(12, -4), S(13, -5)},
    {S(13, 3), S(-11, 25), S(24, 24), S(17, -5)},
    {S(89, 25), S(-31, 68), S(-23, 52), S(23, 17)},
    {S(0, 0), S(0, 0), S(0, 0), S(0, 0)},
}};

inline constexpr HalfTable KnightHalf = {{
    {S(9, -45), S(-5, -14), S(-12, -6), S(19, -3)},
    {S(9, -35), S(48, -26), S(8, -2), S(15, -10)},
    {S(-10, -6), S(18, -24), S(19, -12), S(31, 1)},
    {S(19, -16), S(33, -9), S(27, -4), S(14, 10)},
    {S(13, -9), S(20, 5), S(38, 10), S(27, 10)},
    {S(26, -11), S(27, -13), S(42, 11), S(41, 15)},
    {S(-1, 3), S(-16, 13), S(17, 15), S(44, -8)},
    {S(-191, -85), S(-50, 21), S(-60, 45), S(-58, 18)},
}};

inline constexpr HalfTable BishopHalf = {{
    {S(40, -49), S(-7, -29), S(-10, -6), S(6, -9)},
    {S(71, -74), S(24, -15), S(28, -17), S(12, -11)},
    {S(-3, -3), S(21, 2), S(14, 3), S(12, 0)},
    {S(12, -20), S(8, 1), S(13, -6), S(17, 5)},
    {S(-20, 5), S(20, -9), S(2, -4), S(15, 7)},
    {S(-10, -2), S(32, 2), S(-4, 5), S(29, -5)},
    {S(-27, -22), S(-25, 6), S(-3, 16), S(3, 9)},
    {S(-60, 55), S(-36, 41), S(-111, 25), S(-60, 15)},
}};

inline constexpr HalfTable RookHalf = {{
    {S(-2, -7), S(-10, 2), S(7, -9), S(17, -14)},
    {S(-36, 6), S(-30, -5), S(-12, 4), S(-15, 4)},
    {S(-22, 2), S(-9, -1), S(-3, -9), S(2, -6)},
    {S(-22, 6), S(9, -1), S(5, 3), S(11, -2)},
    {S(4, 11), S(5, 10), S(22, 0), S(20, 6)},
    {S(-30, 28), S(18, 7), S(55, -4), S(24, -2)},
    {S(-12, 25), S(11, 16), S(31, 8), S(28, 20)},
    {S(30, 15), S(10, 30), S(43, 23), S(-55, 53)},
}};

inline constexpr HalfTable QueenHalf = {{
    {S(20, -101), S(-1, -40), S(25, -89), S(37, -77)},
    {S(35, -38), S(30, -86), S(43, -69), S(30, -44)},
    {S(17, -50), S(41, -79), S(19, -15), S(28, -45)},
    {S(37, -47), S(6, -15), S(17, -10), S(5, 4)},
    {S(5, 59), S(10, 24), S(1, 27), S(-3, 33)},
    {S(-3, 48), S(54, 39), S(10, 37), S(48, -2)},
    {S(8, 19), S(10, 34), S(28, 60), S(43, 15)},
    {S(2, 1), S(62, 28), S(81, 35), S(41, -6)},
}};

// In the middlegame the king shelters on a wing of its first rank; in the
// endgame it heads for the centre.
inline constexpr HalfTable KingHalf = {{
    {S(-18, -55), S(-3, -25), S(-40, -12), S(-39, -19)},
    {S(-15, -33), S(-9, -22), S(-40, -1), S(-37, -8)},
    {S(-26, -24), S(16, -18), S(-33, 3), S(-4, -3)},
    {S(-71, -25), S(76, -19), S(18, 6), S(-49, 19)},
    {S(-27, -30), S(-27, 14), S(-7, 14), S(-83, 32)},
    {S(4, 6), S(84, 27), S(-27, 38), S(48, 19)},
    {S(55, -29), S(91, 45), S(75, 44), S(162, -22)},
    {S(-228, -141), S(-156, 63), S(37, 38), S(144, -5)},
}};

// By piece type and square (White's view, a1 = 0).
inline constexpr std::array<std::array<Score, SquareCount>, PieceTypeCount> PieceSquare = {
    FullTable(PawnHalf), FullTable(KnightHalf), FullTable(BishopHalf),
    FullTable(RookHalf), FullTable(QueenHalf),  FullTable(KingHalf)};

// ---------------------------------------------------------------- mobility

// By the number of attacked squares that are neither held by the side's
// own king or hemmed-in pawns nor attacked by enemy pawns.
inline constexpr std::array<Score, 9> KnightMobility = {S(-11, -117), S(-1, -48), S(6, -8),
                                                        S(13, 4),     S(25, 12),  S(27, 30),
                                                        S(37, 23),    S(46, 24),  S(59, 7)};

inline constexpr std::array<Score, 14> BishopMobility = {
    S(-16, -65), S(-1, -36), S(17, -30), S(16, 2),  S(25, 8),  S(27, 20), S(30, 23),
    S(31, 29),   S(37, 28),  S(29, 35),  S(50, 24), S(39, 33), S(72, 11), S(47, 41)};

inline constexpr std::array<Score, 15> RookMobility = {
    S(-86, -33), S(-7, -29), S(6, 3),   S(3, 20),  S(8, 25),  S(10, 32), S(10, 36), S(19, 32),
    S(21, 42),   S(27, 40),  S(24, 45), S(37, 43), S(28, 53), S(57, 40), S(80, 38)};

inline constexpr std::array<Score, 28> QueenMobility = {
    S(-20, -40), S(35, -94),  S(28, -89),  S(37, -97),  S(41, -81), S(36, 17),  S(41, -5),
    S(42, -5),   S(45, 32),   S(44, 58),   S(43, 71),   S(44, 73),  S(46, 72),  S(49, 70),
    S(36, 91),   S(42, 78),   S(48, 75),   S(65, 66),   S(59, 58),  S(128, -8), S(98, 10),
    S(97, -20),  S(152, -35), S(103, -64), S(191, -84), S(69, -66), S(65, -30), S(55, 16)};

// ---------------------------------------------------------- pawn structure

// A passed pawn by its rank counted from its own side (0 = first rank).
inline constexpr std::array<Score, RankCount> PassedPawn = {
    S(0, 0), S(11, 21), S(-12, 25), S(-17, 36), S(30, 45), S(87, 80), S(135, 107), S(0, 0)};
// Extra for a passed pawn whose next square is empty and not attacked by
// the enemy, by rank.
inline constexpr std::array<Score, RankCount> PassedSafeAdvance = {
    S(0, 0), S(0, 0), S(0, 0), S(7, 19), S(9, 37), S(28, 70), S(-33, 144), S(0, 0)};
// Endgame bonus per square of king distance to a passed pawn's next square
// (the enemy king far is good, the own king far is bad), multiplied by the
// pawn's rank less 2 for pawns from the fourth rank on.
constexpr int PassedEnemyKingDistance = 5;
constexpr int PassedOwnKingDistance = 2;

inline constexpr Score IsolatedPawn = S(-4, -17);
// The rear one of two pawns on a file.
inline constexpr Score DoubledPawn = S(-17, -8);
// No own pawn on a neighbouring file level or behind, and the next square
// taken or watched by an enemy pawn.
inline constexpr Score BackwardPawn = S(-3, -23);
// A pawn with an own pawn beside it on the same rank, by its rank.
inline constexpr std::array<Score, RankCount> PhalanxPawn = {
    S(0, 0), S(7, -2), S(12, 2), S(15, 8), S(23, 38), S(74, 63), S(89, 135), S(0, 0)};
// Per own pawn defending a pawn.
inline constexpr Score SupportedPawn = S(16, 8);

// ------------------------------------------------------------- king safety

// Attack units for each piece of a type that attacks the enemy king's zone
// (the king's square, the squares round it and those one step further
// towards the enemy).
inline constexpr std::array<int, PieceTypeCount> KingAttackerUnits = {0, 2, 2, 3, 5, 0};
// Units for a safe check by a piece type: a square from which the piece
// would give check, which it reaches and which the defender does not attack.
inline constexpr std::array<int, PieceTypeCount> SafeCheckUnits = {0, 4, 3, 5, 4, 0};
// Attack units count only with at least this many attackers.
constexpr int KingAttackersNeeded = 2;
// The units are halved when the attacker has no queen; they are capped at
// KingUnitsLimit. The penalty is units^2 * KingDangerQuadratic / 8 in the
// middlegame (at most KingDangerCap) and units * KingDangerEndgame in the
// endgame.
constexpr int KingUnitsLimit = 63;
constexpr int KingDangerQuadratic = 11;
constexpr int KingDangerCap = 1200;
constexpr int KingDangerEndgame = 3;

// The pawn shield on the king's file and the files beside it: the own pawn
// nearest the king in front of it (or level) by its distance in ranks from
// the king, and a missing pawn.
inline constexpr std::array<Score, RankCount> ShieldPawn = {
    S(4, 8), S(25, -4), S(9, -2), S(-1, -8), S(-3, -5), S(-31, 22), S(-176, 87), S(-12, 0)};
inline constexpr Score ShieldMissing = S(-20, 2);
// Enemy pawns storming those files: the enemy pawn nearest the king by its
// distance in ranks, when no own pawn stands right in front of it and when
// one does.
inline constexpr std::array<Score, RankCount> StormFree = {
    S(50, 31), S(41, 19), S(-13, 5), S(-19, 2), S(-4, 2), S(11, -12), S(5, -7), S(0, 0)};
inline constexpr std::array<Score, RankCount> StormBlocked = {
    S(0, 0), S(-47, 13), S(-14, -2), S(-12, 6), S(11, 1), S(10, -19), S(26, -16), S(0, 0)};

// ---------------------------------------------------------------- pieces

inline constexpr Score BishopPair = S(19, 69);
// A bishop, per own pawn on squares of the bishop's colour.
inline constexpr Score BishopPawnSameColor = S(-2, -5);
// A knight / bishop on the enemy's half (ranks 4-6) defended by an own pawn
// where no enemy pawn can ever attack it.
inline constexpr Score KnightOutpost = S(35, 5);
inline constexpr Score BishopOutpost = S(31, 9);
// On a file without pawns / without own pawns.
inline constexpr Score RookOpenFile = S(40, 3);
inline constexpr Score RookHalfOpenFile = S(14, 7);
inline constexpr Score QueenOpenFile = S(-2, 2);
inline constexpr Score QueenHalfOpenFile = S(13, -13);

// ---------------------------------------------------------------- threats

// An enemy piece attacked by an own pawn, by the victim's type.
inline constexpr std::array<Score, PieceTypeCount> ThreatByPawn = {S(0, 0),    S(73, 6),  S(62, 42),
                                                                   S(103, -1), S(41, 48), S(0, 0)};
// An enemy piece not defended by a pawn (a rook or queen also when it is)
// attacked by an own knight or bishop / by an own rook, by the victim's
// type.
inline constexpr std::array<Score, PieceTypeCount> ThreatByMinor = {S(1, 19),   S(15, 33), S(21, 7),
                                                                    S(91, -13), S(40, 48), S(0, 0)};
inline constexpr std::array<Score, PieceTypeCount> ThreatByRook = {S(11, 16), S(20, 22), S(27, 22),
                                                                   S(15, 6),  S(72, 14), S(0, 0)};
// An enemy piece or pawn attacked and not defended at all.
inline constexpr Score Hanging = S(24, 24);

// ------------------------------------------------------------------ other

// For the side to move.
inline constexpr Score Tempo = S(24, 7);

// Scale factors for drawish material, out of ScaleNormal, applied to the
// blended value for the side ahead.
constexpr int ScaleNormal = 64;
// No pawns, at most a minor piece ahead, and only a minor piece itself.
constexpr int ScaleNoWinningMaterial = 0;
// No pawns, at most a minor piece ahead, the defender with at most a minor.
constexpr int ScaleMinorAheadNoPawns = 4;
// No pawns, at most a minor piece ahead, the defender with more.
constexpr int ScaleSmallEdgeNoPawns = 14;
// Opposite-coloured bishops as the only pieces / with other pieces.
constexpr int ScaleOppositeBishops = 22;
constexpr int ScaleOppositeBishopsWithPieces = 46;

}  // namespace tess::strong
