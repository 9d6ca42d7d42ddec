#include "board/attack.hpp"

#include "board/board.hpp"
#include "board/movegen.hpp"
#include "board/side.hpp"

namespace tess {

namespace {

constexpr int KnightSteps[8] = {21, 12, -8, -19, -21, -12, 8, 19};

// A straight or diagonal ray used to fill the attack table: its step and the
// bound its cells must stay beyond (below 99 going up, above 20 going down).
struct Ray {
    int step;
    bool up;
};
constexpr Ray StraightRays[4] = {{10, true}, {-10, false}, {-1, false}, {1, true}};
constexpr Ray DiagonalRays[4] = {{9, true}, {-9, false}, {-11, false}, {11, true}};

bool InRayBounds(int cell, bool up) { return up ? cell < 99 : cell > 20; }

void SetEntry(int code, int a, int b) { AttackTable[code][a][b] = 1; }

// Fills one family of rays from a for the two slider codes given, marking
// the first cell of each ray for the kings (and for pawns where asked).
void FillRays(int a, const Ray (&rays)[4], int slider, int oppSlider) {
    for (const Ray& ray : rays) {
        bool first = true;
        for (int b = a + ray.step; InRayBounds(b, ray.up) && Board[b] != OffBoard;
             b += ray.step) {
            for (int code : {slider, oppSlider, int{OwnQueen}, int{OppQueen}}) SetEntry(code, a, b);
            if (first) {
                SetEntry(OwnKing, a, b);
                SetEntry(OppKing, a, b);
                if (slider == OwnBishop) {
                    // A pawn attacks the first cell of its two forward diagonals.
                    if (ray.step == 9 || ray.step == 11) SetEntry(OwnPawn, a, b);
                    if (ray.step == -9 || ray.step == -11) SetEntry(OppPawn, a, b);
                }
            }
            first = false;
        }
    }
}

bool IsSliderCode(int code) {
    return code == OwnRook || code == OwnBishop || code == OwnQueen || code == OppRook ||
           code == OppBishop || code == OppQueen;
}

// Walks from a towards q; true when no piece of either side stands between.
bool RayReaches(int a, int q) {
    const int d = StepTable[q - a + StepOffset];
    if (d == 0) return false;
    for (int cell = a + d; cell >= 0 && cell < BoardCells; cell += d) {
        if (cell == q) return true;
        if (Board[cell] != Empty) return false;
    }
    return false;
}

// True when the piece of side S on s attacks q on the current board; false
// for a stale entry whose cell holds no piece of that side.
template <Side S>
bool PieceAttacks(int s, int q) {
    using T = SideTraits<S>;
    const int c = Board[s];
    if (c < T::FirstCode || c > T::LastCode || AttackTable[c][s][q] == 0) return false;
    return !IsSliderCode(c) || RayReaches(s, q);
}

template <Side S>
int IsAttackedBy(int q) {
    using T = SideTraits<S>;
    const int a = LastAttacker[Ply];
    if ((Board[a] & T::Flag) && PieceAttacks<S>(a, q)) return 1;
    const auto& list = T::PieceList();
    for (int i = 0; i < T::ListEnd(); ++i) {
        const int s = list[i];
        if (PieceAttacks<S>(s, q)) {
            LastAttacker[Ply] = s;
            return 1;
        }
    }
    return 0;
}

// Calls visit(s) once for each distinct listed square of side S whose piece
// attacks q, then clears the visited flags.
template <Side S, typename Visit>
void ForEachAttacker(int q, Visit visit) {
    using T = SideTraits<S>;
    const auto& list = T::PieceList();
    const int end = T::ListEnd();
    for (int i = 0; i < end; ++i) {
        const int s = list[i];
        if (GenVisited[s]) continue;
        GenVisited[s] = 1;
        if (PieceAttacks<S>(s, q)) visit(s);
    }
    for (int i = 0; i < end; ++i) GenVisited[list[i]] = 0;
}

template <Side S>
int CountAttackers(int q) {
    if (!IsAttackedBy<S>(q)) return 0;
    int count = 0;
    ForEachAttacker<S>(q, [&](int s) {
        LastAttacker[Ply] = s;
        ++count;
    });
    return count;
}

template <Side S>
void GenCapturesOn(int q) {
    using T = SideTraits<S>;
    int& index = T::MoveIndex();
    const int base = Ply * PlySlots;
    index = base;
    T::EnemyKingCapturable() = 0;
    ForEachAttacker<S>(q, [&](int s) {
        if (index >= base + PlySlots) return;
        MoveFrom[index] = s;
        MoveTo[index] = q;
        MoveScore[index] = CaptureScore[Board[s]][Board[q]];
        ++index;
    });
    const bool wrote = index > base;
    --index;
    if (wrote && q == T::EnemyKingSquare()) T::EnemyKingCapturable() = 1;
}

}  // namespace

void BuildAttackTables() {
    for (auto& plane : AttackTable)
        for (auto& row : plane) row.fill(0);
    for (int a = FirstPlayingCell; a <= LastPlayingCell; ++a) {
        for (int step : KnightSteps) {
            if (Board[a + step] != OffBoard) {
                SetEntry(OwnKnight, a, a + step);
                SetEntry(OppKnight, a, a + step);
            }
        }
        FillRays(a, StraightRays, OwnRook, OppRook);
        FillRays(a, DiagonalRays, OwnBishop, OppBishop);
    }
    StepTable.fill(0);
    for (int k = 1; k <= 7; ++k) {
        for (int step : {1, 9, 10, 11}) {
            if (step * k > 77) continue;
            StepTable[StepOffset + step * k] = step;
            StepTable[StepOffset - step * k] = -step;
        }
    }
}

int CannotAttack(int piece, int from, int to) { return AttackTable[piece][from][to] == 0; }

int IsAttackedByOwn(int square) { return IsAttackedBy<Side::Own>(square); }
int IsAttackedByOpp(int square) { return IsAttackedBy<Side::Opp>(square); }
int CountOwnAttackers(int square) { return CountAttackers<Side::Own>(square); }
int CountOppAttackers(int square) { return CountAttackers<Side::Opp>(square); }
void GenOwnCapturesOn(int square) { GenCapturesOn<Side::Own>(square); }
void GenOppCapturesOn(int square) { GenCapturesOn<Side::Opp>(square); }

void ResetAttackState() { LastAttacker.fill(0); }

}  // namespace tess
