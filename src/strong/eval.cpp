// The static evaluation. Each term is worked out for both colours by the
// same code, templated on the colour, so that the value of a position and
// of its colour-flipped twin are the same.
#include "strong/eval.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "strong/attacks.hpp"
#include "strong/bitboard.hpp"
#include "strong/score.hpp"
#include "strong/weights.hpp"

namespace tess::strong {
namespace {

// ------------------------------------------------------------ square sets

using ByColorSquare = std::array<std::array<Bitboard, SquareCount>, ColorCount>;

// The squares of a file in front of s, from colour c's side.
constexpr ByColorSquare MakeForwardFile() {
    // Squares run rank by rank from White's side, so "in front" means higher ranks for White and
    // lower ones for Black. For a White pawn on e2 the entry holds e3 to e8; the square itself is
    // never in it.
    ByColorSquare table{};
    for (int c = 0; c < ColorCount; ++c) {
        for (Square s = 0; s < SquareCount; ++s) {
            for (int r = 0; r < RankCount; ++r) {
                const bool ahead = c == White ? r > RankOf(s) : r < RankOf(s);
                if (ahead) table[c][s] |= BitOf(SquareAt(FileOf(s), r));
            }
        }
    }
    return table;
}

// For each file, the one or two files beside it. The tests on f keep the a and h files from
// reaching off the board, so those two entries hold a single file.
constexpr std::array<Bitboard, FileCount> MakeAdjacentFiles() {
    std::array<Bitboard, FileCount> table{};
    for (int f = 0; f < FileCount; ++f) {
        if (f > 0) table[f] |= FileBits(f - 1);
        if (f < 7) table[f] |= FileBits(f + 1);
    }
    return table;
}

inline constexpr ByColorSquare ForwardFile = MakeForwardFile();
inline constexpr std::array<Bitboard, FileCount> AdjacentFiles = MakeAdjacentFiles();

// The squares in front of s on the files beside it: where enemy pawns could
// ever attack a pawn of colour c moving up from s.
constexpr ByColorSquare MakeAttackSpan() {
    ByColorSquare table{};
    for (int c = 0; c < ColorCount; ++c) {
        for (Square s = 0; s < SquareCount; ++s) {
            const Bitboard f = ForwardFile[c][s];
            // The forward file is moved one file to each side. Masking off the h file before the
            // left shift, and the a file before the right shift, stops bits from wrapping round to
            // the other edge of the board.
            table[c][s] = ((f & ~FileHBits) << 1) | ((f & ~FileABits) >> 1);
        }
    }
    return table;
}

inline constexpr ByColorSquare AttackSpan = MakeAttackSpan();

// The ranks from r on, forwards from colour c's side.
constexpr std::array<std::array<Bitboard, RankCount>, ColorCount> MakeRanksFrom() {
    // Here r is a rank relative to the colour, and the set includes rank r itself, so that entry 0
    // is the whole board.
    std::array<std::array<Bitboard, RankCount>, ColorCount> table{};
    for (int c = 0; c < ColorCount; ++c) {
        for (int r = 0; r < RankCount; ++r) {
            for (int q = r; q < RankCount; ++q)
                table[c][r] |= RelativeRankBits(static_cast<Color>(c), q);
        }
    }
    return table;
}

inline constexpr std::array<std::array<Bitboard, RankCount>, ColorCount> RanksFrom =
    MakeRanksFrom();

// The number of king moves between two squares on an empty board: the larger of the file and rank
// gaps. From a1 to c2 it is max(2, 1) = 2.
constexpr int Distance(Square a, Square b) {
    return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
}

// The step to the square in front of a pawn. It can be added without a bounds test because pawns
// never stand on the last rank.
template <Color Us>
constexpr Direction Up = Us == White ? North : South;

template <Color Us>
constexpr Bitboard PawnAttacksOf(Bitboard pawns) {
    if constexpr (Us == White) {
        return Shift<NorthEast>(pawns) | Shift<NorthWest>(pawns);
    } else {
        return Shift<SouthEast>(pawns) | Shift<SouthWest>(pawns);
    }
}

// Squares attacked by two pawns at once. A square has at most one pawn attacker from each side, so
// the intersection of the two shifts is exact: pawns on c4 and e4 both hit d5.
template <Color Us>
constexpr Bitboard PawnDoubleAttacksOf(Bitboard pawns) {
    if constexpr (Us == White) {
        return Shift<NorthEast>(pawns) & Shift<NorthWest>(pawns);
    } else {
        return Shift<SouthEast>(pawns) & Shift<SouthWest>(pawns);
    }
}

template <Color Us>
constexpr Bitboard ShiftUp(Bitboard b) {
    if constexpr (Us == White) {
        return Shift<North>(b);
    } else {
        return Shift<South>(b);
    }
}

// The middle four files, where space counts.
constexpr Bitboard CentreFiles = FileBits(2) | FileBits(3) | FileBits(4) | FileBits(5);

// The square of b (not empty) nearest colour c's first rank.
template <Color Us>
constexpr Square NearestToOwnSide(Bitboard b) {
    // For White the lowest bit lies on the lowest rank, for Black the highest bit on the highest.
    // On a tie within a rank the file decides, which does not matter to callers that pass the
    // pawns of one file.
    if constexpr (Us == White) {
        return Lsb(b);
    } else {
        return 63 - std::countl_zero(b);
    }
}

// A square as White sees it: its own index for White, turned over for Black.
template <Color Us>
constexpr Square WhiteView(Square s) {
    return Us == White ? s : Flip(s);
}

// --------------------------------------------------------- the evaluation

// What the terms share: attack maps and the king attack tallies. Indexed by
// the colour that attacks.
struct Info {
    // The pawn and king entries come from InitInfo, the others from EvaluatePieces. A piece type's
    // entry is therefore empty until that type has been evaluated.
    std::array<std::array<Bitboard, PieceTypeCount>, ColorCount> attackedBy{};
    std::array<Bitboard, ColorCount> attacked{};
    // Squares hit by at least two pieces of the colour, pawns and king included.
    std::array<Bitboard, ColorCount> attackedTwice{};
    std::array<Bitboard, ColorCount> mobilityArea{};
    // The zone round each colour's king.
    std::array<Bitboard, ColorCount> kingZone{};
    // Filled by EvaluatePawns and read by EvaluatePassed, which must therefore run later.
    std::array<Bitboard, ColorCount> passed{};
    // Pieces of a colour attacking the enemy king's zone, their units, and
    // the zone squares they hit.
    std::array<int, ColorCount> kingAttackers{};
    std::array<int, ColorCount> kingAttackUnits{};
    // A zone square hit by two pieces counts twice here.
    std::array<int, ColorCount> kingZoneHits{};
    // Where the tuned weights' uses are counted (tracing only).
    EvalTrace* trace = nullptr;
};

// Adds a tuned weight count times to colour Us's score; when tracing, also
// counts the uses (for White, against for Black).
template <Color Us, bool Tracing>
inline void Use(Score& score, const Score& weight, const Info& info, int count = 1) {
    // The weight comes by reference because its address tells the trace which weight was used.
    // Callers must pass the table entry itself; a copy would not be found. A count of zero adds
    // nothing.
    score += weight * count;
    if constexpr (Tracing) info.trace->Count(&weight, Us == White ? count : -count);
}

// Adds the placement value of colour Us's piece of type t on s.
template <Color Us, bool Tracing>
inline void UsePlacement(Score& score, PieceType t, Square s, const Info& info) {
    // Placement goes by square rather than by address, since the tuned groups hold the half tables
    // and not PieceSquare.
    const Square square = WhiteView<Us>(s);
    score += PieceSquare[t][square];
    if constexpr (Tracing) info.trace->CountPlacement(t, square, Us == White ? 1 : -1);
}

// Sets up one colour's pawn and king attacks, king zone and mobility area. It has to run for both
// colours before any piece is evaluated, because pieces read the enemy's king zone.
template <Color Us>
void InitInfo(const Board& board, Info& info) {
    constexpr Color Them = ~Us;
    const Bitboard pawns = board.Pieces(Us, Pawn);
    const Square king = board.KingSquare(Us);

    const Bitboard pawnAttacks = PawnAttacksOf<Us>(pawns);
    const Bitboard kingAttacks = KingAttacks(king);
    info.attackedBy[Us][Pawn] = pawnAttacks;
    info.attackedBy[Us][King] = kingAttacks;
    info.attacked[Us] = pawnAttacks | kingAttacks;
    // Two attackers so far means either two pawns or a pawn and the king; the other pieces are
    // added later.
    info.attackedTwice[Us] = PawnDoubleAttacksOf<Us>(pawns) | (pawnAttacks & kingAttacks);

    const Bitboard zone = kingAttacks | BitOf(king);
    // The king's square and its neighbours, plus the same set moved one rank forward. A White king
    // on g1 gives f1 to h1, f2 to h2 and f3 to h3, nine squares in all.
    info.kingZone[Us] = zone | ShiftUp<Us>(zone);

    // Squares worth counting for mobility: not the own king, not own pawns
    // that are blocked or have not moved yet, not attacked by enemy pawns.
    const Bitboard lowPawns = pawns & (RelativeRankBits(Us, 1) | RelativeRankBits(Us, 2) |
                                       ShiftUp<Them>(board.Occupied()));
    // The low pawns are those on the colour's second and third ranks and those with any piece
    // directly in front. Squares held by the colour's other pieces stay in the area, so guarding
    // them counts as mobility.
    info.mobilityArea[Us] =
        ~(BitOf(king) | lowPawns | PawnAttacksOf<Them>(board.Pieces(Them, Pawn)));
}

// Scores the pawn structure from Us's own side, so the caller subtracts Black's result. It also
// records the passed pawns as it goes.
template <Color Us, bool Tracing>
Score EvaluatePawns(const Board& board, Info& info) {
    constexpr Color Them = ~Us;
    const Bitboard ours = board.Pieces(Us, Pawn);
    const Bitboard theirs = board.Pieces(Them, Pawn);
    Score score;

    for (Bitboard b = ours; b;) {
        const Square s = PopLsb(b);
        const int rank = RelativeRank(Us, s);
        const Square stop = s + Up<Us>;
        Use<Us, Tracing>(score, PieceValue[Pawn], info);
        UsePlacement<Us, Tracing>(score, Pawn, s, info);

        const Bitboard neighbours = ours & AdjacentFiles[FileOf(s)];
        const Bitboard phalanx = neighbours & RankBits(RankOf(s));
        // The squares from which our pawns guard s are those an enemy pawn on s would attack,
        // hence the attack set of the other colour.
        const Bitboard support = ours & PawnAttacks(Them, s);
        // Doubled means an own pawn stands further up the file, so with pawns on e3 and e5 White
        // pays once, for e3.
        const bool doubled = (ours & ForwardFile[Us][s]) != 0;

        // The front pawn of a doubled pair may be passed but the rear one may not, which keeps the
        // bonus from being given twice on one file.
        if (!doubled && !(theirs & (ForwardFile[Us][s] | AttackSpan[Us][s])))
            info.passed[Us] |= BitOf(s);

        // A pawn with a neighbour level with it or guarding it is neither isolated nor backward,
        // so those tests are skipped. With a phalanx alone the support count is zero, and with two
        // guards it is two.
        if (phalanx || support) {
            if (phalanx) Use<Us, Tracing>(score, PhalanxPawn[rank], info);
            Use<Us, Tracing>(score, SupportedPawn, info, PopCount(support));
        } else if (!neighbours) {
            Use<Us, Tracing>(score, IsolatedPawn, info);
        } else if (!(neighbours & AttackSpan[Them][stop]) &&
                   ((theirs & BitOf(stop)) || (theirs & PawnAttacks(Us, stop)))) {
            // Every neighbour has gone past this pawn, and an enemy pawn blocks or attacks the
            // square in front. White pawns on d3 and c4 against a Black pawn on e5 make d3
            // backward: c4 cannot guard d4, and e5 attacks it.
            Use<Us, Tracing>(score, BackwardPawn, info);
        }
        if (doubled) Use<Us, Tracing>(score, DoubledPawn, info);
    }
    return score;
}

// Scores all of Us's pieces of one type and adds their attacks to info. It writes only Us's
// entries, and of the enemy's it reads only the king zone that InitInfo set.
template <Color Us, PieceType T, bool Tracing>
Score EvaluatePieces(const Board& board, Info& info) {
    constexpr Color Them = ~Us;
    const Bitboard occupied = board.Occupied();
    const Bitboard ourPawns = board.Pieces(Us, Pawn);
    const Bitboard theirPawns = board.Pieces(Them, Pawn);
    // The squares right behind a pawn of either colour, from our side.
    const Bitboard underPawns = ShiftUp<Them>(board.Pieces(Pawn));
    Score score;

    for (Bitboard b = board.Pieces(Us, T); b;) {
        const Square s = PopLsb(b);
        Use<Us, Tracing>(score, PieceValue[T], info);
        UsePlacement<Us, Tracing>(score, T, s, info);

        // Sliders see through their own pieces that move the same way.
        Bitboard attacks;
        if constexpr (T == Knight) {
            attacks = KnightAttacks(s);
        } else if constexpr (T == Bishop) {
            // The exclusive or takes our queens out of the occupied set, so a bishop's attacks run
            // on through them. Rooks do the same with queens and other rooks; a queen uses the
            // full occupied set.
            attacks = BishopAttacks(s, occupied ^ board.Pieces(Us, Queen));
        } else if constexpr (T == Rook) {
            attacks = RookAttacks(s, occupied ^ board.Pieces(Us, Queen) ^ board.Pieces(Us, Rook));
        } else {
            attacks = QueenAttacks(s, occupied);
        }

        // This must come before attacked is updated. In the other order each square this piece
        // hits would count as attacked twice.
        info.attackedTwice[Us] |= info.attacked[Us] & attacks;
        info.attacked[Us] |= attacks;
        info.attackedBy[Us][T] |= attacks;

        // Tallies for the enemy king's danger. The piece counts once as an attacker, however many
        // zone squares it hits, while the hits are summed square by square.
        if (const Bitboard hits = attacks & info.kingZone[Them]) {
            ++info.kingAttackers[Us];
            info.kingAttackUnits[Us] += KingAttackerUnits[T];
            info.kingZoneHits[Us] += PopCount(hits);
        }

        // The count is used directly as a table index, so it starts at 0 and goes up to 8 for a
        // knight, 13 for a bishop, 14 for a rook and 27 for a queen.
        const int mobility = PopCount(attacks & info.mobilityArea[Us]);
        if constexpr (T == Knight) Use<Us, Tracing>(score, KnightMobility[mobility], info);
        if constexpr (T == Bishop) Use<Us, Tracing>(score, BishopMobility[mobility], info);
        if constexpr (T == Rook) Use<Us, Tracing>(score, RookMobility[mobility], info);
        if constexpr (T == Queen) Use<Us, Tracing>(score, QueenMobility[mobility], info);

        if constexpr (T == Knight || T == Bishop) {
            // True when a pawn of either colour stands directly in front of the piece.
            if (Contains(underPawns, s)) Use<Us, Tracing>(score, MinorBehindPawn, info);
            const int rank = RelativeRank(Us, s);
            // An outpost is on the fourth to sixth rank, guarded by an own pawn, with no enemy
            // pawn left on the neighbouring files ahead that could ever drive the piece away.
            if (rank >= 3 && rank <= 5 && Contains(info.attackedBy[Us][Pawn], s) &&
                !(theirPawns & AttackSpan[Us][s])) {
                Use<Us, Tracing>(score, T == Knight ? KnightOutpost : BishopOutpost, info);
            }
        }
        if constexpr (T == Bishop) {
            const Bitboard sameColor = Contains(LightSquares, s) ? LightSquares : ~LightSquares;
            Use<Us, Tracing>(score, BishopPawnSameColor, info, PopCount(ourPawns & sameColor));
        }
        if constexpr (T == Rook || T == Queen) {
            const Bitboard file = FileBits(FileOf(s));
            // Without an own pawn the file is at least half-open, and it is open when the enemy
            // has no pawn there either.
            if (!(ourPawns & file)) {
                const bool open = !(theirPawns & file);
                if constexpr (T == Rook) {
                    Use<Us, Tracing>(score, open ? RookOpenFile : RookHalfOpenFile, info);
                } else {
                    Use<Us, Tracing>(score, open ? QueenOpenFile : QueenHalfOpenFile, info);
                }
            }
        }
        if constexpr (T == Rook) {
            constexpr int Seventh = 6;
            // The rook earns this only if the seventh rank matters: the enemy king is on its back
            // rank, or enemy pawns stand on the seventh.
            if (RelativeRank(Us, s) == Seventh &&
                (RelativeRank(Us, board.KingSquare(Them)) == Seventh + 1 ||
                 (theirPawns & RelativeRankBits(Us, Seventh)))) {
                Use<Us, Tracing>(score, RookOnSeventh, info);
            }
        }
    }
    return score;
}

// Placement, pawn cover and danger for Us's king. The danger part reads both colours' attack maps
// and the enemy's tallies, so all pieces of both colours must have been evaluated first.
template <Color Us, bool Tracing>
Score EvaluateKing(const Board& board, const Info& info) {
    constexpr Color Them = ~Us;
    const Square king = board.KingSquare(Us);
    const int kingRank = RelativeRank(Us, king);
    Score score;
    UsePlacement<Us, Tracing>(score, King, king, info);

    if (const Bitboard pawns = board.Pieces(Us, Pawn)) {
        // The start value of 8 is above any distance on the board, so the first pawn always
        // replaces it. With no own pawns the term is left out.
        int nearest = RankCount;
        for (Bitboard b = pawns; b;) nearest = std::min(nearest, Distance(king, PopLsb(b)));
        Use<Us, Tracing>(score, KingPawnDistance, info, nearest);
    }

    // Pawn shield and storm on the king's file and its neighbours.
    const Bitboard ahead = RanksFrom[Us][kingRank];
    // Clamping keeps three files in view at the edge: a king on the h file, 7, becomes 6, giving
    // files f, g and h.
    const int middleFile = std::clamp(FileOf(king), 1, 6);
    for (int f = middleFile - 1; f <= middleFile + 1; ++f) {
        const Bitboard file = FileBits(f) & ahead;
        const Bitboard ours = board.Pieces(Us, Pawn) & file;
        const Bitboard theirs = board.Pieces(Them, Pawn) & file;
        // With no own pawn, -1 can never equal theirRank - 1, since no pawn stands on rank 0. The
        // enemy pawn then counts as free.
        int ourRank = -1;
        if (ours) {
            ourRank = RelativeRank(Us, NearestToOwnSide<Us>(ours));
            Use<Us, Tracing>(score, ShieldPawn[ourRank - kingRank], info);
        } else {
            Use<Us, Tracing>(score, ShieldMissing, info);
        }
        if (theirs) {
            // The enemy pawn nearest our first rank is the most advanced one. With our king on g1,
            // our pawn on g2 and theirs on g3, the ranks are 0, 1 and 2, so StormBlocked[2]
            // applies.
            const int theirRank = RelativeRank(Us, NearestToOwnSide<Us>(theirs));
            Use<Us, Tracing>(score,
                             ourRank == theirRank - 1 ? StormBlocked[theirRank - kingRank]
                                                      : StormFree[theirRank - kingRank],
                             info);
        }
    }

    // The enemy's attack on the king.
    if (info.kingAttackers[Them] >= KingAttackersNeeded) {
        int units = info.kingAttackUnits[Them] + info.kingZoneHits[Them] / 2;

        const Bitboard occupied = board.Occupied();
        // Squares the enemy could check from without being taken: not held by its own pieces and
        // not attacked by ours, the king included. A square with one of our unguarded pieces on it
        // still qualifies.
        const Bitboard safe = ~board.Pieces(Them) & ~info.attacked[Us];
        const Bitboard rookLines = RookAttacks(king, occupied);
        const Bitboard bishopLines = BishopAttacks(king, occupied);
        // Looking outwards from the king gives the squares from which a piece of that type would
        // check it. Each type adds its units once, however many such squares there are.
        if (KnightAttacks(king) & info.attackedBy[Them][Knight] & safe)
            units += SafeCheckUnits[Knight];
        if (bishopLines & info.attackedBy[Them][Bishop] & safe) units += SafeCheckUnits[Bishop];
        if (rookLines & info.attackedBy[Them][Rook] & safe) units += SafeCheckUnits[Rook];
        if ((rookLines | bishopLines) & info.attackedBy[Them][Queen] & safe)
            units += SafeCheckUnits[Queen];

        // Zone squares the enemy hits that only the king or queen guards.
        const Bitboard weak =
            info.kingZone[Us] & info.attacked[Them] & ~info.attackedTwice[Us] &
            (~info.attacked[Us] | info.attackedBy[Us][King] | info.attackedBy[Us][Queen]);
        // Squares that nothing of ours guards count here as well.
        units += PopCount(weak);

        // The halving comes before the cap, so an attack without a queen can still reach the limit
        // if its units are high enough. The cap bounds the index into KingDanger.
        if (!board.Pieces(Them, Queen)) units /= 2;
        units = std::min(units, KingUnitsLimit);
        Use<Us, Tracing>(score, KingDanger[units], info);
    }
    return score;
}

// Needs the passed pawns from EvaluatePawns and the enemy's finished attack map.
template <Color Us, bool Tracing>
Score EvaluatePassed(const Board& board, const Info& info) {
    constexpr Color Them = ~Us;
    const Square ourKing = board.KingSquare(Us);
    const Square theirKing = board.KingSquare(Them);
    Score score;

    for (Bitboard b = info.passed[Us]; b;) {
        const Square s = PopLsb(b);
        const int rank = RelativeRank(Us, s);
        const Square stop = s + Up<Us>;
        Use<Us, Tracing>(score, PassedPawn[rank], info);
        if (Contains(board.Pieces(Them), stop)) Use<Us, Tracing>(score, PassedBlocked[rank], info);
        // The whole way to promotion must be empty of both colours, whereas the blocked term above
        // looks only at an enemy piece on the next square.
        if (!(ForwardFile[Us][s] & board.Occupied()))
            Use<Us, Tracing>(score, PassedFreePath[rank], info);
        if (rank >= 3) {
            // The weight grows from 1 on rank index 3 to 4 on index 6. At index 5, with the enemy
            // king 4 squares from the stop square and ours 2, the endgame part gains 3 * (4 *
            // PassedEnemyKingDistance - 2 * PassedOwnKingDistance). It bypasses Use, so the trace
            // does not count it.
            const int weight = rank - 2;
            score += S(0, weight * (PassedEnemyKingDistance * Distance(theirKing, stop) -
                                    PassedOwnKingDistance * Distance(ourKing, stop)));
            if (!Contains(board.Occupied(), stop) && !Contains(info.attacked[Them], stop)) {
                Use<Us, Tracing>(score, PassedSafeAdvance[rank], info);
            }
        }
    }
    return score;
}

// Scores enemy pieces under attack. One piece may earn several of these terms, but within a loop
// it counts once, however many attackers of that kind it has.
template <Color Us, bool Tracing>
Score EvaluateThreats(const Board& board, const Info& info) {
    constexpr Color Them = ~Us;
    const Bitboard targets = board.Pieces(Them) & ~board.Pieces(Them, King);
    const Bitboard heavy = board.Pieces(Them, Rook) | board.Pieces(Them, Queen);
    Score score;

    for (Bitboard b = targets & ~board.Pieces(Them, Pawn) & info.attackedBy[Us][Pawn]; b;) {
        Use<Us, Tracing>(score, ThreatByPawn[TypeOf(board.PieceOn(PopLsb(b)))], info);
    }

    // Weak means attacked by us and not guarded by an enemy pawn; other enemy pieces may still
    // guard it.
    const Bitboard weak = targets & ~info.attackedBy[Them][Pawn] & info.attacked[Us];
    const Bitboard minorHits = info.attackedBy[Us][Knight] | info.attackedBy[Us][Bishop];
    // Rooks and queens count even when a pawn guards them, since trading a minor piece for one
    // still gains material. The rook loop below treats queens the same way.
    for (Bitboard b = (weak | (targets & heavy)) & minorHits; b;) {
        Use<Us, Tracing>(score, ThreatByMinor[TypeOf(board.PieceOn(PopLsb(b)))], info);
    }
    for (Bitboard b = (weak | (targets & board.Pieces(Them, Queen))) & info.attackedBy[Us][Rook];
         b;) {
        Use<Us, Tracing>(score, ThreatByRook[TypeOf(board.PieceOn(PopLsb(b)))], info);
    }
    Use<Us, Tracing>(score, Hanging, info, PopCount(weak & ~info.attacked[Them]));
    Use<Us, Tracing>(score, ThreatByKing, info, PopCount(weak & info.attackedBy[Us][King]));

    // Pawn pushes, single and double, to squares no enemy pawn attacks and
    // the enemy does not hold more than we do.
    const Bitboard empty = ~board.Occupied();
    Bitboard pushes = ShiftUp<Us>(board.Pieces(Us, Pawn)) & empty;
    // Only single pushes that land on the third rank go on, so a double push starts from the
    // second rank and crosses an empty square. From e2 this gives e3, then e4; a pawn already on
    // e3 gets only e4.
    pushes |= ShiftUp<Us>(pushes & RelativeRankBits(Us, 2)) & empty;
    // Filtering after both steps means that an attack on e3 does not rule out the double push to
    // e4.
    pushes &= ~info.attackedBy[Them][Pawn] & (info.attacked[Us] | ~info.attacked[Them]);
    const Bitboard pushTargets = targets & ~board.Pieces(Them, Pawn);
    Use<Us, Tracing>(score, ThreatByPawnPush, info,
                     PopCount(PawnAttacksOf<Us>(pushes) & pushTargets));
    return score;
}

// Counts the squares of the c to f files on the second to fourth ranks that have no own pawn and
// no enemy pawn attack.
template <Color Us, bool Tracing>
Score EvaluateSpace(const Board& board, const Info& info) {
    constexpr Color Them = ~Us;
    const Bitboard ourPawns = board.Pieces(Us, Pawn);
    const Bitboard area =
        CentreFiles & (RelativeRankBits(Us, 1) | RelativeRankBits(Us, 2) | RelativeRankBits(Us, 3));
    const Bitboard safe = area & ~ourPawns & ~info.attackedBy[Them][Pawn];
    // The squares up to three behind an own pawn.
    Bitboard behind = ourPawns;
    behind |= ShiftUp<Them>(behind);
    // Shifting the pair of squares by two more fills four in a row: a White pawn on e5 gives e5
    // and e4 first, then e3 and e2 as well.
    behind |= ShiftUp<Them>(ShiftUp<Them>(behind));
    Score score;
    // A square behind an own pawn that no enemy piece attacks is counted a second time.
    Use<Us, Tracing>(score, Space, info,
                     PopCount(safe) + PopCount(safe & behind & ~info.attacked[Them]));
    return score;
}

// The value of the non-pawn pieces of a colour, in middlegame units.
int NonPawnMaterial(const Board& board, Color c) {
    int total = 0;
    for (const PieceType t : {Knight, Bishop, Rook, Queen}) {
        total += PopCount(board.Pieces(c, t)) * MgOf(PieceValue[t]);
    }
    return total;
}

// How much of the value to keep, out of ScaleNormal, for the side it
// favours: hard-to-win material drags it towards a draw.
int EndgameScale(const Board& board, int value) {
    // The value is White's view. Zero is treated as favouring White, which is harmless because
    // scaling zero leaves zero.
    const Color strong = value >= 0 ? White : Black;
    const Color weak = ~strong;
    const int strongMaterial = NonPawnMaterial(board, strong);
    const int weakMaterial = NonPawnMaterial(board, weak);
    const int minor = MgOf(PieceValue[Bishop]);

    if (!board.Pieces(strong, Pawn)) {
        // Without pawns, a lead of at most a bishop's value is hard to win with. Less than a rook
        // in total gets the strongest reduction; otherwise the choice depends on whether the
        // weaker side has more than a bishop's worth.
        if (strongMaterial - weakMaterial <= minor) {
            if (strongMaterial < MgOf(PieceValue[Rook])) return ScaleNoWinningMaterial;
            return weakMaterial <= minor ? ScaleMinorAheadNoPawns : ScaleSmallEdgeNoPawns;
        }
        // Two knights cannot force mate on a bare king.
        if (board.Pieces(strong) == (board.Pieces(strong, Knight) | board.Pieces(strong, King)) &&
            PopCount(board.Pieces(strong, Knight)) == 2 &&
            board.Pieces(weak) == board.Pieces(weak, King)) {
            return ScaleNoWinningMaterial;
        }
    }

    const Bitboard whiteBishops = board.Pieces(White, Bishop);
    const Bitboard blackBishops = board.Pieces(Black, Bishop);
    if (PopCount(whiteBishops) == 1 && PopCount(blackBishops) == 1 &&
        ((whiteBishops & LightSquares) != 0) != ((blackBishops & LightSquares) != 0)) {
        // Each side has a bishop already, so a total equal to one bishop means no other pieces
        // beside the pawns.
        const bool bishopsAlone = strongMaterial == minor && weakMaterial == minor;
        return bishopsAlone ? ScaleOppositeBishops : ScaleOppositeBishopsWithPieces;
    }
    return ScaleNormal;
}

// Runs the terms in the order their shared data needs: InitInfo for both colours, then pawns,
// pieces, and last the terms that only read info. The sum is kept in White's view until the
// return.
template <bool Tracing>
int EvaluateAll(const Board& board, EvalTrace* trace) {
    Info info;
    info.trace = trace;
    InitInfo<White>(board, info);
    InitInfo<Black>(board, info);

    // C++ does not fix which side of the minus runs first. That does not matter here, because
    // neither colour's call reads anything the other one writes.
    Score score =
        EvaluatePawns<White, Tracing>(board, info) - EvaluatePawns<Black, Tracing>(board, info);
    // Pieces in this order so that each type sees the attacks of the ones
    // before it.
    score += EvaluatePieces<White, Knight, Tracing>(board, info) -
             EvaluatePieces<Black, Knight, Tracing>(board, info);
    score += EvaluatePieces<White, Bishop, Tracing>(board, info) -
             EvaluatePieces<Black, Bishop, Tracing>(board, info);
    score += EvaluatePieces<White, Rook, Tracing>(board, info) -
             EvaluatePieces<Black, Rook, Tracing>(board, info);
    score += EvaluatePieces<White, Queen, Tracing>(board, info) -
             EvaluatePieces<Black, Queen, Tracing>(board, info);
    score += EvaluateKing<White, Tracing>(board, info) - EvaluateKing<Black, Tracing>(board, info);
    score +=
        EvaluatePassed<White, Tracing>(board, info) - EvaluatePassed<Black, Tracing>(board, info);
    score +=
        EvaluateThreats<White, Tracing>(board, info) - EvaluateThreats<Black, Tracing>(board, info);
    score +=
        EvaluateSpace<White, Tracing>(board, info) - EvaluateSpace<Black, Tracing>(board, info);

    if (PopCount(board.Pieces(White, Bishop)) >= 2) Use<White, Tracing>(score, BishopPair, info);
    // Use only adds, so Black's terms are gathered in a score of their own and subtracted
    // afterwards.
    Score black;
    if (PopCount(board.Pieces(Black, Bishop)) >= 2) Use<Black, Tracing>(black, BishopPair, info);
    if (board.SideToMove() == White) {
        Use<White, Tracing>(score, Tempo, info);
    } else {
        Use<Black, Tracing>(black, Tempo, info);
    }
    score -= black;

    int phase = 0;
    for (const PieceType t : {Knight, Bishop, Rook, Queen})
        phase += PhaseWeight[t] * PopCount(board.Pieces(t));
    // Promotions can push the sum past FullPhase, and without the cap the endgame share would turn
    // negative.
    phase = std::min(phase, FullPhase);

    // With a FullPhase of 24, a phase of 6 and scores of 100 and 40, this gives (100 * 6 + 40 *
    // 18) / 24 = 55.
    int value = (MgOf(score) * phase + EgOf(score) * (FullPhase - phase)) / FullPhase;
    const int scale = EndgameScale(board, value);
    if constexpr (Tracing) {
        // The total is stored before the blend, so a reader of the trace must apply phase and
        // scale to get back to the value.
        trace->total = score;
        trace->phase = phase;
        trace->scale = scale;
    }
    // Division truncates towards zero, so a position and its colour-flipped twin round alike: 55
    // at scale 32 of 64 gives 27, and -55 gives -27.
    value = value * scale / ScaleNormal;
    value = std::clamp(value, -(EvalLimit - 1), EvalLimit - 1);
    return board.SideToMove() == White ? value : -value;
}

}  // namespace

// The null trace is never followed, because the code that uses it is compiled only when Tracing is
// true.
int Evaluate(const Board& board) { return EvaluateAll<false>(board, nullptr); }

int EvaluateTraced(const Board& board, EvalTrace& trace) {
    // Counts are added to, not set, so clearing them first lets one trace be used again for many
    // positions.
    std::fill(trace.uses.begin(), trace.uses.end(), 0);
    return EvaluateAll<true>(board, &trace);
}

}  // namespace tess::strong
