#include "board/attack.hpp"

#include "board/board.hpp"
#include "board/movegen.hpp"
#include "board/side.hpp"

namespace tess {

namespace {

constexpr int KnightSteps[8] = {21, 12, -8, -19, -21, -12, 8, 19};
// A cell and the eight cells around it.
constexpr int NeighbourSteps[9] = {0, 1, -1, 9, 10, 11, -9, -10, -11};

// A straight or diagonal ray used to fill the attack table: its step and the
// bound its cells must stay beyond (below 99 going up, above 20 going down).
struct Ray {
    int step;
    bool up;
};
constexpr Ray StraightRays[4] = {{10, true}, {-10, false}, {-1, false}, {1, true}};
constexpr Ray DiagonalRays[4] = {{9, true}, {-9, false}, {-11, false}, {11, true}};

bool InRayBounds(int cell, bool up) { return up ? cell < 99 : cell > 20; }

using AttackTableArray = std::array<std::array<std::array<int, 128>, 128>, 24>;

// Fills one family of rays from a for the two slider codes given, marking
// the first cell of each ray for the kings (and for pawns where asked).
void FillRays(AttackTableArray& table, int a, const Ray (&rays)[4], int slider, int oppSlider) {
    auto set = [&](int code, int from, int to) { table[code][from][to] = 1; };
    for (const Ray& ray : rays) {
        bool first = true;
        for (int b = a + ray.step; InRayBounds(b, ray.up) && IsPlayingCell(b); b += ray.step) {
            for (int code : {slider, oppSlider, int{OwnQueen}, int{OppQueen}}) set(code, a, b);
            if (first) {
                set(OwnKing, a, b);
                set(OppKing, a, b);
                if (slider == OwnBishop) {
                    // A pawn attacks the first cell of its two forward diagonals.
                    if (ray.step == 9 || ray.step == 11) set(OwnPawn, a, b);
                    if (ray.step == -9 || ray.step == -11) set(OppPawn, a, b);
                }
            }
            first = false;
        }
    }
}

// Bit c of a code mask stands for piece code c. Board codes are 0..22 or
// OffBoard (128), and OffBoard & 31 is 0, whose bit no mask holds.
constexpr std::uint32_t CodeBit(int code) { return std::uint32_t{1} << (code & 31); }
constexpr std::uint32_t SliderCodes = CodeBit(OwnRook) | CodeBit(OwnBishop) | CodeBit(OwnQueen) |
                                      CodeBit(OppRook) | CodeBit(OppBishop) | CodeBit(OppQueen);

// The codes of side S (9..14 for the engine, 17..22 for the opponent).
template <Side S>
constexpr std::uint32_t SideCodes() {
    using T = SideTraits<S>;
    std::uint32_t mask = 0;
    for (int c = T::FirstCode; c <= T::LastCode; ++c) mask |= CodeBit(c);
    return mask;
}

// Walks from a towards q; true when no piece of either side stands between.
bool RayReaches(const Position& pos, int a, int q) {
    const int d = StepTable[q - a + StepOffset];
    if (d == 0) return false;
    for (int cell = a + d; cell >= 0 && cell < BoardCells; cell += d) {
        if (cell == q) return true;
        if (pos.Board[cell] != Empty) return false;
    }
    return false;
}

// True when the piece of side S on s attacks q on the current board; false
// for a stale entry whose cell holds no piece of that side. One lookup in
// AttackMask answers both "is the code one of side S" and "does AttackTable
// say that code on s reaches q"; a slider then walks its ray.
template <Side S>
inline bool PieceAttacks(const Position& pos, int s, int q) {
    // Most cells share no line with q: those are passed over before the
    // board is read.
    const std::uint32_t reach = AttackMask[q][s] & SideCodes<S>();
    if (reach == 0) return false;
    const std::uint32_t bit = CodeBit(pos.Board[s]);
    if ((reach & bit) == 0) return false;
    return (bit & SliderCodes) == 0 || RayReaches(pos, s, q);
}

template <Side S>
int IsAttackedBy(Position& pos, MoveStack& ms, int q) {
    using T = SideTraits<S>;
    const int a = ms.LastAttacker[ms.Ply];
    if ((pos.Board[a] & T::Flag) && PieceAttacks<S>(pos, a, q)) return 1;
    const auto& list = T::PieceList(pos);
    for (int i = 0; i < T::ListEnd(pos); ++i) {
        const int s = list[i];
        if (PieceAttacks<S>(pos, s, q)) {
            ms.LastAttacker[ms.Ply] = s;
            return 1;
        }
    }
    return 0;
}

// Calls visit(s) once for each distinct listed square of side S whose piece
// attacks q, in list order. A square listed twice (a stale entry that a piece
// came back to) is visited at its first place in the list only. This is what
// a walk with the GenVisited flags does; since only attackers need the check
// and they are few, they are compared with the attackers already seen
// instead of marking and clearing a flag for every entry.
// True when some listed piece of side S attacks q; unlike IsAttackedBy it
// neither reads nor writes LastAttacker.
template <Side S>
bool ListAttacks(Position& pos, int q) {
    using T = SideTraits<S>;
    const auto& list = T::PieceList(pos);
    for (int i = 0; i < T::ListEnd(pos); ++i)
        if (PieceAttacks<S>(pos, list[i], q)) return true;
    return false;
}

template <Side S, typename Visit>
void ForEachAttacker(Position& pos, int q, Visit visit) {
    using T = SideTraits<S>;
    const auto& list = T::PieceList(pos);
    const int end = T::ListEnd(pos);
    int seen[PieceListSize];
    int seenCount = 0;
    for (int i = 0; i < end; ++i) {
        const int s = list[i];
        if (!PieceAttacks<S>(pos, s, q)) continue;
        bool again = false;
        for (int k = 0; k < seenCount; ++k) again |= seen[k] == s;
        if (again) continue;
        seen[seenCount++] = s;
        visit(s);
    }
}

// The sum over squares[0..n-1] of the number of distinct listed pieces of
// side S attacking each, and LastAttacker of the ply as n CountAttackers
// calls in that order would leave it: on the last piece counted for the last
// square that has any, unchanged when none has. One pass over the list
// serves every square. (The plain count asks IsAttackedBy first; that
// returns early exactly when the count is 0, and what it leaves in
// LastAttacker is overwritten by the count.) A square listed twice
// counts at its first place in the list, as a walk with GenVisited would.
// filter[s] must hold at least the bits of AttackMask[q][s] for every q of
// the squares; it only lets a piece that reaches none of them be passed over
// at once.
template <Side S>
int CountAttackersOf(Position& pos, MoveStack& ms, const int* squares, int n,
                     const std::array<std::uint32_t, 128>& filter) {
    using T = SideTraits<S>;
    constexpr int MaxSquares = 8;
    const auto& list = T::PieceList(pos);
    const int end = T::ListEnd(pos);
    int seen[PieceListSize];
    int seenCount = 0;
    int lastOf[MaxSquares];
    for (int j = 0; j < n; ++j) lastOf[j] = -1;
    int total = 0;
    for (int i = 0; i < end; ++i) {
        const int s = list[i];
        const std::uint32_t reach = filter[s] & SideCodes<S>();
        if (reach == 0) continue;
        const std::uint32_t bit = CodeBit(pos.Board[s]) & reach;
        if (bit == 0) continue;
        unsigned hits = 0;
        for (int j = 0; j < n; ++j) {
            const int q = squares[j];
            if ((AttackMask[q][s] & bit) && ((bit & SliderCodes) == 0 || RayReaches(pos, s, q)))
                hits |= 1u << j;
        }
        if (hits == 0) continue;
        bool again = false;
        for (int k = 0; k < seenCount; ++k) again |= seen[k] == s;
        if (again) continue;
        seen[seenCount++] = s;
        for (int j = 0; j < n; ++j) {
            if (hits & (1u << j)) {
                ++total;
                lastOf[j] = s;
            }
        }
    }
    for (int j = n - 1; j >= 0; --j) {
        if (lastOf[j] >= 0) {
            ms.LastAttacker[ms.Ply] = lastOf[j];
            break;
        }
    }
    return total;
}

template <Side S>
void GenCapturesOn(Position& pos, MoveStack& ms, int q) {
    using T = SideTraits<S>;
    int& index = T::MoveIndex(ms);
    const int base = ms.Ply * PlySlots;
    index = base;
    T::EnemyKingCapturable(ms) = 0;
    ForEachAttacker<S>(pos, q, [&](int s) {
        if (index >= base + PlySlots) return;
        ms.MoveFrom[index] = s;
        ms.MoveTo[index] = q;
        ms.MoveScore[index] = CaptureScore[pos.Board[s]][pos.Board[q]];
        ++index;
    });
    const bool wrote = index > base;
    --index;
    if (wrote && q == T::EnemyKingSquare(pos)) T::EnemyKingCapturable(ms) = 1;
}

AttackTableArray BuildAttackTable() {
    AttackTableArray table{};
    for (int a = FirstPlayingCell; a <= LastPlayingCell; ++a) {
        for (int step : KnightSteps) {
            if (IsPlayingCell(a + step)) {
                table[OwnKnight][a][a + step] = 1;
                table[OppKnight][a][a + step] = 1;
            }
        }
        FillRays(table, a, StraightRays, OwnRook, OppRook);
        FillRays(table, a, DiagonalRays, OwnBishop, OppBishop);
    }
    return table;
}

std::array<std::array<std::uint32_t, 128>, 128> BuildAttackMask() {
    std::array<std::array<std::uint32_t, 128>, 128> masks{};
    for (int b = 0; b < 128; ++b) {
        for (int a = 0; a < 128; ++a) {
            std::uint32_t mask = 0;
            for (int code = 0; code < 24; ++code)
                if (AttackTable[code][a][b]) mask |= CodeBit(code);
            masks[b][a] = mask;
        }
    }
    return masks;
}

std::array<std::array<std::uint32_t, 128>, 128> BuildNearMask() {
    std::array<std::array<std::uint32_t, 128>, 128> masks{};
    for (int c = 0; c < 128; ++c) {
        for (int a = 0; a < 128; ++a) {
            std::uint32_t mask = 0;
            for (int d : NeighbourSteps) {
                // Near the ends of the array the filter lets everything pass.
                mask |= c + d >= 0 && c + d < 128 ? AttackMask[c + d][a] : ~std::uint32_t{0};
            }
            masks[c][a] = mask;
        }
    }
    return masks;
}

std::array<int, 155> BuildStepTable() {
    std::array<int, 155> steps{};
    for (int k = 1; k <= 7; ++k) {
        for (int step : {1, 9, 10, 11}) {
            if (step * k > 77) continue;
            steps[StepOffset + step * k] = step;
            steps[StepOffset - step * k] = -step;
        }
    }
    return steps;
}

}  // namespace

// Built in this order when the program starts: each mask reads the table
// defined before it.
const std::array<std::array<std::array<int, 128>, 128>, 24> AttackTable = BuildAttackTable();
const std::array<std::array<std::uint32_t, 128>, 128> AttackMask = BuildAttackMask();
const std::array<std::array<std::uint32_t, 128>, 128> NearMask = BuildNearMask();
const std::array<int, 155> StepTable = BuildStepTable();

int CannotAttack(int piece, int from, int to) {
    return (AttackMask[to][from] & CodeBit(piece)) == 0;
}

int IsAttackedByOwn(Position& pos, MoveStack& ms, int square) {
    return IsAttackedBy<Side::Own>(pos, ms, square);
}
int IsAttackedByOpp(Position& pos, MoveStack& ms, int square) {
    return IsAttackedBy<Side::Opp>(pos, ms, square);
}
int CountOwnAttackers(Position& pos, MoveStack& ms, int square) {
    return CountAttackersOf<Side::Own>(pos, ms, &square, 1, AttackMask[square]);
}
int CountOppAttackers(Position& pos, MoveStack& ms, int square) {
    return CountAttackersOf<Side::Opp>(pos, ms, &square, 1, AttackMask[square]);
}
int CountOwnAttackersNear(Position& pos, MoveStack& ms, int centre, const int (&squares)[5]) {
    return CountAttackersOf<Side::Own>(pos, ms, squares, 5, NearMask[centre]);
}
int CountOppAttackersNear(Position& pos, MoveStack& ms, int centre, const int (&squares)[5]) {
    return CountAttackersOf<Side::Opp>(pos, ms, squares, 5, NearMask[centre]);
}
int OwnCanCapture(Position& pos, int square) { return ListAttacks<Side::Own>(pos, square); }
int OppCanCapture(Position& pos, int square) { return ListAttacks<Side::Opp>(pos, square); }
void GenOwnCapturesOn(Position& pos, MoveStack& ms, int square) {
    GenCapturesOn<Side::Own>(pos, ms, square);
}
void GenOppCapturesOn(Position& pos, MoveStack& ms, int square) {
    GenCapturesOn<Side::Opp>(pos, ms, square);
}

}  // namespace tess
