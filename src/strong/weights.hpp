// Every weight of the strong search's evaluation, in centipawns as
// (middlegame, endgame) pairs unless said otherwise. All values are set by
// hand as a starting point, to be tuned from the engine's own games; a pawn
// is about 100 in the middlegame and 130 in the endgame.
#pragma once

#include <array>

#include "strong/bitboard.hpp"
#include "strong/score.hpp"

namespace tess::strong {

// ---------------------------------------------------------------- material

// By piece type; the king has no material value.
inline constexpr std::array<Score, PieceTypeCount> PieceValue = {
    S(100, 130), S(380, 390), S(395, 410), S(560, 650), S(1150, 1250), S(0, 0)};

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
    {S(-4, 4), S(4, 2), S(0, 0), S(-10, -2)},
    {S(-6, 2), S(-2, 0), S(4, -2), S(6, -4)},
    {S(-6, 6), S(-2, 4), S(8, -2), S(18, -6)},
    {S(-2, 14), S(2, 10), S(8, 4), S(16, 0)},
    {S(4, 30), S(8, 26), S(12, 20), S(16, 16)},
    {S(10, 50), S(14, 46), S(18, 40), S(20, 36)},
    {S(0, 0), S(0, 0), S(0, 0), S(0, 0)},
}};

inline constexpr HalfTable KnightHalf = {{
    {S(-60, -40), S(-25, -30), S(-20, -20), S(-15, -12)},
    {S(-25, -25), S(-12, -12), S(-2, -6), S(4, 0)},
    {S(-18, -18), S(2, -4), S(10, 4), S(14, 10)},
    {S(-10, -10), S(8, 2), S(18, 10), S(22, 16)},
    {S(-8, -10), S(12, 2), S(24, 10), S(28, 16)},
    {S(-12, -14), S(10, -4), S(22, 4), S(26, 8)},
    {S(-25, -24), S(-10, -12), S(6, -6), S(12, 0)},
    {S(-80, -44), S(-35, -30), S(-25, -22), S(-20, -16)},
}};

inline constexpr HalfTable BishopHalf = {{
    {S(-20, -18), S(-6, -10), S(-10, -8), S(-6, -4)},
    {S(-4, -10), S(10, -4), S(6, -2), S(4, 2)},
    {S(-2, -6), S(8, 0), S(8, 2), S(8, 6)},
    {S(-4, -4), S(8, 2), S(12, 6), S(14, 10)},
    {S(-6, -4), S(6, 2), S(10, 6), S(14, 10)},
    {S(-8, -6), S(4, 0), S(6, 2), S(8, 4)},
    {S(-12, -10), S(-4, -4), S(0, -2), S(0, 0)},
    {S(-22, -18), S(-10, -12), S(-10, -10), S(-8, -8)},
}};

inline constexpr HalfTable RookHalf = {{
    {S(-8, -4), S(-4, -2), S(2, 0), S(8, 0)},
    {S(-14, -4), S(-6, -2), S(-2, -2), S(0, -2)},
    {S(-12, -2), S(-4, -2), S(-2, 0), S(0, 0)},
    {S(-10, 0), S(-4, 0), S(-2, 2), S(0, 2)},
    {S(-8, 2), S(-2, 2), S(0, 4), S(2, 4)},
    {S(-4, 4), S(2, 4), S(4, 4), S(6, 4)},
    {S(8, 8), S(14, 10), S(16, 10), S(18, 10)},
    {S(2, 6), S(4, 6), S(6, 6), S(8, 6)},
}};

inline constexpr HalfTable QueenHalf = {{
    {S(-4, -30), S(-4, -22), S(-2, -16), S(4, -12)},
    {S(-6, -22), S(0, -12), S(4, -8), S(4, -4)},
    {S(-6, -16), S(2, -6), S(4, 0), S(2, 4)},
    {S(-4, -10), S(0, 0), S(2, 6), S(0, 12)},
    {S(-4, -8), S(-2, 2), S(0, 8), S(0, 14)},
    {S(-6, -10), S(-2, 0), S(0, 6), S(0, 10)},
    {S(-8, -16), S(-6, -8), S(-2, -2), S(0, 2)},
    {S(-10, -26), S(-8, -18), S(-6, -14), S(-4, -10)},
}};

// In the middlegame the king shelters on a wing of its first rank; in the
// endgame it heads for the centre.
inline constexpr HalfTable KingHalf = {{
    {S(30, -60), S(40, -36), S(10, -24), S(-10, -18)},
    {S(20, -32), S(20, -16), S(-10, -6), S(-25, 0)},
    {S(-10, -20), S(-20, -4), S(-35, 6), S(-45, 12)},
    {S(-30, -14), S(-40, 4), S(-55, 14), S(-65, 20)},
    {S(-45, -10), S(-55, 8), S(-70, 18), S(-80, 24)},
    {S(-55, -8), S(-65, 10), S(-80, 18), S(-90, 22)},
    {S(-65, -14), S(-75, 4), S(-90, 10), S(-100, 14)},
    {S(-75, -30), S(-85, -16), S(-100, -8), S(-110, -4)},
}};

// By piece type and square (White's view, a1 = 0).
inline constexpr std::array<std::array<Score, SquareCount>, PieceTypeCount> PieceSquare = {
    FullTable(PawnHalf), FullTable(KnightHalf), FullTable(BishopHalf),
    FullTable(RookHalf), FullTable(QueenHalf),  FullTable(KingHalf)};

// ---------------------------------------------------------------- mobility

// By the number of attacked squares that are neither held by the side's
// own king or hemmed-in pawns nor attacked by enemy pawns.
inline constexpr std::array<Score, 9> KnightMobility = {S(-40, -50), S(-20, -30), S(-6, -12),
                                                        S(0, -2),    S(6, 6),     S(12, 12),
                                                        S(18, 16),   S(22, 18),   S(26, 18)};

inline constexpr std::array<Score, 14> BishopMobility = {
    S(-35, -50), S(-20, -30), S(-6, -14), S(2, -4),  S(10, 4),  S(16, 10), S(20, 16),
    S(24, 20),   S(27, 24),   S(30, 27),  S(33, 29), S(36, 30), S(38, 31), S(40, 32)};

inline constexpr std::array<Score, 15> RookMobility = {
    S(-30, -50), S(-16, -24), S(-6, -8), S(-2, 2),  S(0, 10),  S(2, 18),  S(6, 24), S(10, 30),
    S(14, 36),   S(17, 40),   S(20, 44), S(22, 48), S(24, 52), S(26, 54), S(28, 56)};

inline constexpr std::array<Score, 28> QueenMobility = {
    S(-20, -40), S(-12, -28), S(-6, -18), S(-2, -10), S(0, -4),  S(2, 0),   S(4, 6),
    S(6, 10),    S(8, 14),    S(10, 18),  S(12, 22),  S(14, 25), S(15, 28), S(16, 31),
    S(17, 34),   S(18, 36),   S(19, 38),  S(20, 40),  S(21, 41), S(22, 42), S(23, 43),
    S(24, 44),   S(25, 45),   S(26, 46),  S(27, 47),  S(28, 48), S(29, 49), S(30, 50)};

// ---------------------------------------------------------- pawn structure

// A passed pawn by its rank counted from its own side (0 = first rank).
inline constexpr std::array<Score, RankCount> PassedPawn = {
    S(0, 0), S(2, 10), S(4, 14), S(10, 22), S(24, 40), S(50, 75), S(90, 120), S(0, 0)};
// Extra for a passed pawn whose next square is empty and not attacked by
// the enemy, by rank.
inline constexpr std::array<Score, RankCount> PassedSafeAdvance = {
    S(0, 0), S(0, 0), S(0, 0), S(2, 6), S(6, 14), S(12, 28), S(20, 48), S(0, 0)};
// Endgame bonus per square of king distance to a passed pawn's next square
// (the enemy king far is good, the own king far is bad), multiplied by the
// pawn's rank less 2 for pawns from the fourth rank on.
constexpr int PassedEnemyKingDistance = 5;
constexpr int PassedOwnKingDistance = 2;

inline constexpr Score IsolatedPawn = S(-6, -12);
// The rear one of two pawns on a file.
inline constexpr Score DoubledPawn = S(-10, -24);
// No own pawn on a neighbouring file level or behind, and the next square
// taken or watched by an enemy pawn.
inline constexpr Score BackwardPawn = S(-8, -10);
// A pawn with an own pawn beside it on the same rank, by its rank.
inline constexpr std::array<Score, RankCount> PhalanxPawn = {
    S(0, 0), S(4, 2), S(6, 4), S(10, 8), S(18, 14), S(30, 24), S(50, 40), S(0, 0)};
// Per own pawn defending a pawn.
inline constexpr Score SupportedPawn = S(8, 6);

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
    S(4, 0), S(16, 0), S(8, 0), S(-2, 0), S(-8, 0), S(-12, 0), S(-12, 0), S(-12, 0)};
inline constexpr Score ShieldMissing = S(-24, 0);
// Enemy pawns storming those files: the enemy pawn nearest the king by its
// distance in ranks, when no own pawn stands right in front of it and when
// one does.
inline constexpr std::array<Score, RankCount> StormFree = {S(0, 0),  S(-6, 0), S(-28, 0), S(-16, 0),
                                                           S(-6, 0), S(0, 0),  S(0, 0),   S(0, 0)};
inline constexpr std::array<Score, RankCount> StormBlocked = {S(0, 0), S(0, 0), S(-8, 0), S(-4, 0),
                                                              S(0, 0), S(0, 0), S(0, 0),  S(0, 0)};

// ---------------------------------------------------------------- pieces

inline constexpr Score BishopPair = S(30, 50);
// A bishop, per own pawn on squares of the bishop's colour.
inline constexpr Score BishopPawnSameColor = S(-2, -4);
// A knight / bishop on the enemy's half (ranks 4-6) defended by an own pawn
// where no enemy pawn can ever attack it.
inline constexpr Score KnightOutpost = S(28, 14);
inline constexpr Score BishopOutpost = S(16, 6);
// On a file without pawns / without own pawns.
inline constexpr Score RookOpenFile = S(36, 12);
inline constexpr Score RookHalfOpenFile = S(16, 8);
inline constexpr Score QueenOpenFile = S(4, 6);
inline constexpr Score QueenHalfOpenFile = S(2, 4);

// ---------------------------------------------------------------- threats

// An enemy piece attacked by an own pawn, by the victim's type.
inline constexpr std::array<Score, PieceTypeCount> ThreatByPawn = {S(0, 0),   S(50, 30), S(50, 30),
                                                                   S(70, 30), S(60, 25), S(0, 0)};
// An enemy piece not defended by a pawn (a rook or queen also when it is)
// attacked by an own knight or bishop / by an own rook, by the victim's
// type.
inline constexpr std::array<Score, PieceTypeCount> ThreatByMinor = {S(4, 16),  S(20, 24), S(24, 28),
                                                                    S(45, 30), S(40, 40), S(0, 0)};
inline constexpr std::array<Score, PieceTypeCount> ThreatByRook = {S(2, 18), S(20, 30), S(22, 30),
                                                                   S(0, 16), S(40, 20), S(0, 0)};
// An enemy piece or pawn attacked and not defended at all.
inline constexpr Score Hanging = S(28, 16);

// ------------------------------------------------------------------ other

// For the side to move.
inline constexpr Score Tempo = S(20, 8);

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
