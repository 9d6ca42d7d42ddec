// Every weight of the strong search's evaluation, in centipawns as
// (middlegame, endgame) pairs unless said otherwise. The weights the tuner
// knows (`tessaline-tool tune`) were fitted to the engine's own games, from
// a start set by hand; the rest (the king's attack units, the kings'
// distance to passed pawns, the phase and the endgame scales) are still set
// by hand.
#pragma once

#include <array>

#include "strong/bitboard.hpp"
#include "strong/score.hpp"

namespace tess::strong {

// ---------------------------------------------------------------- material

// By piece type; the king has no material value.
inline constexpr std::array<Score, PieceTypeCount> PieceValue = {
    S(110, 110), S(459, 383), S(511, 393), S(725, 611), S(1683, 964), S(0, 0)};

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
    {S(-16, 9), S(8, -8), S(-15, 21), S(-20, 13)},
    {S(-13, 2), S(-16, -3), S(-14, 9), S(-4, 7)},
    {S(-11, 10), S(-8, 3), S(20, -8), S(32, -23)},
    {S(8, 14), S(4, 3), S(40, -17), S(40, -32)},
    {S(11, 18), S(-7, 33), S(15, 9), S(39, -30)},
    {S(173, -22), S(-31, 74), S(20, 79), S(32, 26)},
    {S(0, 0), S(0, 0), S(0, 0), S(0, 0)},
}};

inline constexpr HalfTable KnightHalf = {{
    {S(-71, -17), S(-7, -17), S(-2, -22), S(27, -7)},
    {S(20, -50), S(42, -43), S(23, -24), S(15, -15)},
    {S(-3, -11), S(26, -25), S(25, -7), S(29, 9)},
    {S(31, -12), S(55, -23), S(54, -9), S(37, 17)},
    {S(37, -18), S(45, -10), S(62, 3), S(51, 15)},
    {S(-1, -3), S(68, -21), S(31, 14), S(75, 8)},
    {S(-53, -12), S(-2, 10), S(35, -2), S(71, 8)},
    {S(-190, -82), S(-38, -17), S(-29, 16), S(75, -3)},
}};

inline constexpr HalfTable BishopHalf = {{
    {S(59, -65), S(20, -35), S(-8, 5), S(0, -7)},
    {S(56, -91), S(40, -24), S(50, -34), S(16, -4)},
    {S(17, -8), S(44, -26), S(22, 2), S(27, -2)},
    {S(36, -17), S(20, 3), S(32, -10), S(48, 4)},
    {S(19, -4), S(43, -4), S(59, -5), S(36, 4)},
    {S(14, 4), S(46, -5), S(-18, 16), S(50, -4)},
    {S(-13, -9), S(10, 1), S(29, -7), S(-37, 19)},
    {S(-23, 15), S(-102, 26), S(-71, 28), S(-43, 20)},
}};

inline constexpr HalfTable RookHalf = {{
    {S(-8, -12), S(-11, -14), S(1, -6), S(10, -23)},
    {S(-31, -10), S(-4, -32), S(-18, -3), S(0, -20)},
    {S(-17, -5), S(-14, -11), S(3, -16), S(4, -19)},
    {S(0, 2), S(11, 1), S(6, -2), S(-9, 6)},
    {S(21, 6), S(-7, 5), S(40, -4), S(33, -11)},
    {S(14, 10), S(20, 1), S(52, -6), S(44, -9)},
    {S(64, -5), S(75, -14), S(107, -30), S(132, -30)},
    {S(38, 15), S(94, -3), S(222, -49), S(59, 2)},
}};

inline constexpr HalfTable QueenHalf = {{
    {S(83, -153), S(22, -94), S(44, -132), S(42, -122)},
    {S(54, -155), S(50, -138), S(56, -113), S(51, -96)},
    {S(50, -115), S(55, -68), S(44, -34), S(37, -47)},
    {S(48, -61), S(36, 2), S(38, -38), S(30, 20)},
    {S(57, -36), S(54, 7), S(55, 22), S(30, 96)},
    {S(39, -51), S(76, -29), S(36, 73), S(68, 21)},
    {S(24, -58), S(21, 26), S(76, 39), S(55, 60)},
    {S(87, -47), S(136, -82), S(37, 8), S(138, -12)},
}};

// In the middlegame the king shelters on a wing of its first rank; in the
// endgame it heads for the centre.
inline constexpr HalfTable KingHalf = {{
    {S(-31, -21), S(-23, -3), S(-65, 9), S(-49, -2)},
    {S(-61, 1), S(-49, 13), S(-83, 26), S(-92, 21)},
    {S(-82, 0), S(-30, 6), S(-34, 15), S(-37, 18)},
    {S(-161, 17), S(9, 9), S(-48, 25), S(-45, 32)},
    {S(-108, 22), S(-64, 39), S(-70, 43), S(-38, 40)},
    {S(101, 6), S(17, 52), S(3, 63), S(-23, 31)},
    {S(218, -84), S(-16, 96), S(151, 22), S(323, -79)},
    {S(-198, -147), S(236, -131), S(222, -59), S(296, -116)},
}};

// By piece type and square (White's view, a1 = 0).
inline constexpr std::array<std::array<Score, SquareCount>, PieceTypeCount> PieceSquare = {
    FullTable(PawnHalf), FullTable(KnightHalf), FullTable(BishopHalf),
    FullTable(RookHalf), FullTable(QueenHalf),  FullTable(KingHalf)};

// ---------------------------------------------------------------- mobility

// By the number of attacked squares that are neither held by the side's
// own king or hemmed-in pawns nor attacked by enemy pawns.
inline constexpr std::array<Score, 9> KnightMobility = {S(-9, -131), S(12, -35), S(23, -12),
                                                        S(32, -4),   S(41, 6),   S(46, 17),
                                                        S(53, 16),   S(62, 11),  S(70, -7)};

inline constexpr std::array<Score, 14> BishopMobility = {
    S(6, -75), S(15, -26), S(28, -22), S(33, -6), S(43, 2), S(49, 4),  S(52, 17),
    S(52, 14), S(56, 18),  S(65, 13),  S(55, 20), S(79, 7), S(89, -5), S(108, -2)};

inline constexpr std::array<Score, 15> RookMobility = {
    S(-97, -29), S(-5, -35), S(14, -10), S(12, 14), S(11, 22), S(10, 33), S(9, 38),   S(13, 36),
    S(15, 43),   S(19, 45),  S(27, 48),  S(33, 50), S(30, 51), S(62, 44), S(227, -25)};

inline constexpr std::array<Score, 28> QueenMobility = {
    S(-95, -48),  S(53, -139), S(46, -135),  S(54, -62),   S(58, -38),   S(59, -38),  S(62, 7),
    S(59, 37),    S(65, 33),   S(69, 40),    S(69, 50),    S(69, 65),    S(69, 79),   S(73, 72),
    S(72, 84),    S(81, 61),   S(68, 76),    S(81, 51),    S(59, 64),    S(101, 41),  S(78, 37),
    S(249, -175), S(99, -35),  S(426, -305), S(361, -166), S(247, -302), S(44, -142), S(-3, -177)};

// ---------------------------------------------------------- pawn structure

// A passed pawn by its rank counted from its own side (0 = first rank).
inline constexpr std::array<Score, RankCount> PassedPawn = {
    S(0, 0), S(23, 11), S(12, 17), S(9, 36), S(34, 44), S(125, 59), S(197, 87), S(0, 0)};
// Extra for a passed pawn whose next square is empty and not attacked by
// the enemy, by rank.
inline constexpr std::array<Score, RankCount> PassedSafeAdvance = {
    S(0, 0), S(0, 0), S(0, 0), S(-21, 21), S(-9, 43), S(24, 66), S(-40, 105), S(0, 0)};
// Endgame bonus per square of king distance to a passed pawn's next square
// (the enemy king far is good, the own king far is bad), multiplied by the
// pawn's rank less 2 for pawns from the fourth rank on.
constexpr int PassedEnemyKingDistance = 5;
constexpr int PassedOwnKingDistance = 2;
// Extra for a passed pawn whose next square holds an enemy piece, and for
// one whose every square to promotion is empty, by rank.
inline constexpr std::array<Score, RankCount> PassedBlocked = {
    S(0, 0), S(-165, 64), S(18, 3), S(-18, 1), S(-9, -12), S(-45, 12), S(-82, 25), S(0, 0)};
inline constexpr std::array<Score, RankCount> PassedFreePath = {
    S(0, 0), S(-34, 25), S(-30, 19), S(-8, 9), S(-4, 12), S(-12, 30), S(60, 32), S(0, 0)};

inline constexpr Score IsolatedPawn = S(-7, -19);
// The rear one of two pawns on a file.
inline constexpr Score DoubledPawn = S(-15, -8);
// No own pawn on a neighbouring file level or behind, and the next square
// taken or watched by an enemy pawn.
inline constexpr Score BackwardPawn = S(-4, -29);
// A pawn with an own pawn beside it on the same rank, by its rank.
inline constexpr std::array<Score, RankCount> PhalanxPawn = {
    S(0, 0), S(7, 0), S(14, -2), S(15, 8), S(19, 42), S(42, 131), S(157, 303), S(0, 0)};
// Per own pawn defending a pawn.
inline constexpr Score SupportedPawn = S(20, 10);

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
// KingUnitsLimit.
constexpr int KingUnitsLimit = 63;
constexpr int KingUnitsCount = KingUnitsLimit + 1;
// What the enemy's attack costs the king, by its units. It started as
// units^2 * 11 / 8 in the middlegame (at most 1200) and units * 3 in the
// endgame.
inline constexpr std::array<Score, KingUnitsCount> KingDanger = {
    S(0, 0),        S(-1, -3),      S(-30, 21),     S(11, -7),      S(19, -9),      S(-13, -8),
    S(-19, -11),    S(-27, -14),    S(-15, -30),    S(-24, -28),    S(-33, -40),    S(-37, -40),
    S(-59, -66),    S(-79, -34),    S(-107, -26),   S(-135, -66),   S(-136, -142),  S(-179, -116),
    S(-227, -69),   S(-314, -42),   S(-381, -55),   S(-408, -39),   S(-418, 9),     S(-566, 10),
    S(-664, -5),    S(-684, -20),   S(-764, 24),    S(-989, -73),   S(-1057, -69),  S(-1156, -87),
    S(-1200, -90),  S(-1200, -93),  S(-1200, -96),  S(-1200, -99),  S(-1200, -102), S(-1200, -105),
    S(-1200, -108), S(-1200, -111), S(-1200, -114), S(-1200, -117), S(-1200, -120), S(-1200, -123),
    S(-1200, -126), S(-1200, -129), S(-1200, -132), S(-1200, -135), S(-1200, -138), S(-1200, -141),
    S(-1200, -144), S(-1200, -147), S(-1200, -150), S(-1200, -153), S(-1200, -156), S(-1200, -159),
    S(-1200, -162), S(-1200, -165), S(-1200, -168), S(-1200, -171), S(-1200, -174), S(-1200, -177),
    S(-1200, -180), S(-1200, -183), S(-1200, -186), S(-1200, -189)};

// The pawn shield on the king's file and the files beside it: the own pawn
// nearest the king in front of it (or level) by its distance in ranks from
// the king, and a missing pawn.
inline constexpr std::array<Score, RankCount> ShieldPawn = {
    S(21, 1), S(28, -9), S(11, 0), S(-3, -11), S(-8, -19), S(-62, 9), S(-103, 38), S(-12, 0)};
inline constexpr Score ShieldMissing = S(-24, 11);
// Per square of distance from the king to the nearest own pawn.
inline constexpr Score KingPawnDistance = S(-4, -18);
// Enemy pawns storming those files: the enemy pawn nearest the king by its
// distance in ranks, when no own pawn stands right in front of it and when
// one does.
inline constexpr std::array<Score, RankCount> StormFree = {
    S(52, 26), S(11, 23), S(-36, 18), S(-12, 2), S(-3, 0), S(12, -13), S(7, -5), S(0, 0)};
inline constexpr std::array<Score, RankCount> StormBlocked = {
    S(0, 0), S(-56, 41), S(-16, -14), S(-1, -9), S(13, 3), S(21, -19), S(15, 18), S(0, 0)};

// ---------------------------------------------------------------- pieces

inline constexpr Score BishopPair = S(16, 80);
// A bishop, per own pawn on squares of the bishop's colour.
inline constexpr Score BishopPawnSameColor = S(-5, -3);
// A knight / bishop on the enemy's half (ranks 4-6) defended by an own pawn
// where no enemy pawn can ever attack it.
inline constexpr Score KnightOutpost = S(23, -2);
inline constexpr Score BishopOutpost = S(26, -4);
// A knight or bishop with a pawn of either colour right in front of it.
inline constexpr Score MinorBehindPawn = S(3, 14);
// On a file without pawns / without own pawns.
inline constexpr Score RookOpenFile = S(46, -9);
inline constexpr Score RookHalfOpenFile = S(27, -6);
// A rook on the seventh rank (from its side) with the enemy king on the
// eighth or enemy pawns on the seventh.
inline constexpr Score RookOnSeventh = S(-45, 20);
inline constexpr Score QueenOpenFile = S(-13, 7);
inline constexpr Score QueenHalfOpenFile = S(6, -19);

// ---------------------------------------------------------------- threats

// An enemy piece attacked by an own pawn, by the victim's type.
inline constexpr std::array<Score, PieceTypeCount> ThreatByPawn = {S(0, 0),   S(72, 26), S(71, 52),
                                                                   S(67, 16), S(43, 10), S(0, 0)};
// An enemy piece not defended by a pawn (a rook or queen also when it is)
// attacked by an own knight or bishop / by an own rook, by the victim's
// type.
inline constexpr std::array<Score, PieceTypeCount> ThreatByMinor = {S(-2, 22), S(16, 18), S(25, 9),
                                                                    S(89, -3), S(40, 57), S(0, 0)};
inline constexpr std::array<Score, PieceTypeCount> ThreatByRook = {S(10, 21), S(27, 27), S(24, 27),
                                                                   S(8, 5),   S(54, 0),  S(0, 0)};
// An enemy piece or pawn attacked and not defended at all.
inline constexpr Score Hanging = S(22, 19);
// An enemy piece or pawn not defended by a pawn and attacked by the own
// king.
inline constexpr Score ThreatByKing = S(-5, 30);
// An enemy piece that an own pawn would attack after a safe push.
inline constexpr Score ThreatByPawnPush = S(18, 9);

// ------------------------------------------------------------------ space

// Per square of the middle four files on the own second to fourth ranks
// that no enemy pawn attacks and no own pawn stands on; a square behind an
// own pawn that no enemy piece attacks counts twice.
inline constexpr Score Space = S(-7, 9);

// ------------------------------------------------------------------ other

// For the side to move.
inline constexpr Score Tempo = S(23, 9);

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
