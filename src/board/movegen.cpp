#include "board/movegen.hpp"

#include <cstdint>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/side.hpp"

namespace tess {

namespace {

// Direction orders of the piece generators; they decide which of two moves
// of equal score is tried first.
constexpr int RookSteps[4] = {10, 1, -1, -10};
constexpr int BishopSteps[4] = {11, -9, -11, 9};
constexpr int QueenSteps[8] = {10, 1, -1, -10, 11, -9, -11, 9};
constexpr int KnightSteps[8] = {8, -8, 12, -12, 19, -19, 21, -21};
constexpr int KingSteps[8] = {9, 10, 11, 1, -9, -10, -11, -1};

// Capture scores by kind: victims pawn..queen rise by 1200, attackers
// pawn..queen fall by 200 and the king 100 below the queen; any king capture
// scores KingCaptureScore.
constexpr int CaptureBase = 23000;
constexpr int VictimStep = 1200;
constexpr int KingCaptureScore = 29000;
constexpr int AttackerPenalty[6] = {0, 200, 400, 600, 800, 900};

// Kinds in the order pawn, knight, bishop, rook, queen, king.
constexpr int OwnKinds[6] = {OwnPawn, OwnKnight, OwnBishop, OwnRook, OwnQueen, OwnKing};
constexpr int OppKinds[6] = {OppPawn, OppKnight, OppBishop, OppRook, OppQueen, OppKing};

// Pawn geometry: the engine's pawns go up (+10), the opponent's down.
constexpr int OwnPawnLastStart = 38;   // engine pawn may double-step from here down
constexpr int OppPawnFirstStart = 81;  // opponent pawn may double-step from here up
constexpr int OwnPromotionFrom = 81;   // engine pawn pushes onto the last rank
constexpr int OppPromotionFrom = 39;   // opponent pawn pushes onto rank 1

// Which moves a per-piece generator writes.
enum class Gen { All, Captures, Quiets };

// Appends (s, t) with score at the side's write index, never beyond the last
// slot of the ply: a position with more moves than a ply holds loses the
// surplus instead of spilling into the next ply's list. Captures and
// promotion pushes cannot fill a ply (at most 16 listed squares, at most 8
// such moves from each), so their generation skips the test.
template <Side S, Gen G>
inline void Write(int s, int t, int score) {
    int& index = SideTraits<S>::MoveIndex();
    if constexpr (G != Gen::Captures) {
        if (index >= Ply * PlySlots + PlySlots) return;
    }
    MoveFrom[index] = s;
    MoveTo[index] = t;
    MoveScore[index] = score;
    ++index;
}

// A target that carries the enemy flag: a king raises the flag and writes
// nothing, anything else is a capture scored by attacker and victim.
template <Side S, Gen G>
inline void AddCapture(int s, int t) {
    using T = SideTraits<S>;
    if (t == T::EnemyKingSquare()) {
        T::EnemyKingCapturable() = 1;
        return;
    }
    Write<S, G>(s, t, CaptureScore[Board[s]][Board[t]]);
}

// The add-target step; returns true when a slider may go on beyond t.
template <Side S>
inline bool AddTarget(int s, int t) {
    const int c = Board[t];
    if (c == Empty) {
        Write<S, Gen::All>(s, t, HistoryTable[s][t]);
        return true;
    }
    if (c & SideTraits<S>::EnemyFlag) AddCapture<S, Gen::All>(s, t);
    return false;
}

template <Side S, Gen G, int N>
void GenSlider(int s, const int (&steps)[N]) {
    for (int d : steps) {
        int t = s + d;
        if constexpr (G == Gen::All) {
            while (AddTarget<S>(s, t)) t += d;
        } else {
            while (Board[t] == Empty) {
                if constexpr (G == Gen::Quiets) Write<S, G>(s, t, HistoryTable[s][t]);
                t += d;
            }
            if constexpr (G == Gen::Captures) {
                if (Board[t] & SideTraits<S>::EnemyFlag) AddCapture<S, G>(s, t);
            }
        }
    }
}

template <Side S, Gen G>
void GenStepper(int s, const int (&steps)[8]) {
    for (int d : steps) {
        const int t = s + d;
        if constexpr (G == Gen::All) {
            AddTarget<S>(s, t);
        } else if constexpr (G == Gen::Captures) {
            if (Board[t] & SideTraits<S>::EnemyFlag) AddCapture<S, G>(s, t);
        } else {
            if (Board[t] == Empty) Write<S, G>(s, t, HistoryTable[s][t]);
        }
    }
}

template <Side S, Gen G>
void GenPawn(int s) {
    using T = SideTraits<S>;
    constexpr bool own = S == Side::Own;
    constexpr int up = own ? 10 : -10;
    // Captures: the engine tries s+11 then s+9, the opponent s-9 then s-11.
    constexpr int capFirst = own ? 11 : -9;
    constexpr int capSecond = own ? 9 : -11;
    const bool onStartRank = own ? s <= OwnPawnLastStart : s >= OppPawnFirstStart;
    if constexpr (G != Gen::Quiets) {
        if (Board[s + capFirst] & T::EnemyFlag) AddCapture<S, G>(s, s + capFirst);
        if (Board[s + capSecond] & T::EnemyFlag) AddCapture<S, G>(s, s + capSecond);
    }
    // Only the engine refuses a double step that an enemy pawn beside the
    // target square could take en passant.
    auto doubleStepAllowed = [&] {
        if (Board[s + 2 * up] != Empty) return false;
        if constexpr (own) {
            return Board[s + 19] != OppPawn && Board[s + 21] != OppPawn;
        } else {
            return true;
        }
    };
    if constexpr (G == Gen::All) {
        if (Board[s + up] == Empty) {
            Write<S, G>(s, s + up, HistoryTable[s][s + up]);
            if (onStartRank && doubleStepAllowed())
                Write<S, G>(s, s + 2 * up, HistoryTable[s][s + 2 * up]);
        }
    } else if constexpr (G == Gen::Captures) {
        const bool promotes = own ? s >= OwnPromotionFrom : s <= OppPromotionFrom;
        if (promotes && Board[s + up] == Empty) Write<S, G>(s, s + up, PromotionPushScore);
    } else {
        const bool promotes = own ? s >= OwnPromotionFrom - 1 : s <= OppPromotionFrom + 1;
        if (promotes || Board[s + up] != Empty) return;
        Write<S, G>(s, s + up, HistoryTable[s][s + up]);
        if (onStartRank && doubleStepAllowed())
            Write<S, G>(s, s + 2 * up, HistoryTable[s][s + 2 * up]);
    }
}

// Runs the generator of family G for the piece of side S on s; other codes
// (the other side's pieces, Empty) generate nothing. Inlined into the list
// walk, which runs it for every piece of a generation.
template <Side S, Gen G>
[[gnu::always_inline]] inline void GenPiece(int s) {
    using T = SideTraits<S>;
    switch (Board[s]) {
    case T::Rook: GenSlider<S, G>(s, RookSteps); break;
    case T::Knight: GenStepper<S, G>(s, KnightSteps); break;
    case T::Bishop: GenSlider<S, G>(s, BishopSteps); break;
    case T::Queen: GenSlider<S, G>(s, QueenSteps); break;
    case T::King: GenStepper<S, G>(s, KingSteps); break;
    case T::Pawn: GenPawn<S, G>(s); break;
    default: break;
    }
}

// Walks the side's piece list once per square and leaves the write index at
// the last slot written. Quiet generation never stops early.
template <Side S, Gen G>
void GenList() {
    using T = SideTraits<S>;
    T::EnemyKingCapturable() = 0;
    T::MoveIndex() = Ply * PlySlots;
    const auto& list = T::PieceList();
    const int end = T::ListEnd();
    const std::uint32_t stamp = NextVisitStamp();
    for (int i = 0; i < end; ++i) {
        const int s = list[i];
        if (VisitMark[s] == stamp) continue;
        VisitMark[s] = stamp;
        GenPiece<S, G>(s);
        if constexpr (G != Gen::Quiets) {
            if (T::EnemyKingCapturable()) break;
        }
    }
    --T::MoveIndex();
}

bool ValidCell(int c) { return c >= 0 && c < BoardCells; }

// True when one of the slots Ply*128 .. index-1 holds (from, to).
bool ListedSinceBase(int index, int from, int to) {
    for (int i = Ply * PlySlots; i < index; ++i)
        if (MoveFrom[i] == from && MoveTo[i] == to) return true;
    return false;
}

// 1 when the piece on from lists (from, to) among its moves of kind G.
template <Side S, Gen G>
int IsMove(int from, int to) {
    using T = SideTraits<S>;
    if (!ValidCell(from) || !ValidCell(to)) return 0;
    if (!(Board[from] & T::Flag) || (Board[to] & T::Flag)) return 0;
    T::MoveIndex() = Ply * PlySlots;
    T::EnemyKingCapturable() = 0;
    GenPiece<S, G>(from);
    return ListedSinceBase(T::MoveIndex(), from, to);
}

template <Side S>
int IsQuiet(int from, int to) {
    using T = SideTraits<S>;
    if (!ValidCell(from) || !ValidCell(to)) return 0;
    if (!(Board[from] & T::Flag) || Board[to] != Empty) return 0;
    T::MoveIndex() = Ply * PlySlots;
    T::EnemyKingCapturable() = 0;
    GenPiece<S, Gen::Quiets>(from);
    return ListedSinceBase(T::MoveIndex(), from, to);
}

}  // namespace

std::uint32_t NextVisitStamp() {
    if (++VisitStamp == 0) {
        VisitMark.fill(0);
        VisitStamp = 1;
    }
    return VisitStamp;
}

void FillCaptureScores() {
    for (auto& row : CaptureScore) row.fill(0);
    for (int a = 0; a < 6; ++a) {
        for (int v = 0; v < 6; ++v) {
            const int score =
                v == 5 ? KingCaptureScore : CaptureBase + VictimStep * v - AttackerPenalty[a];
            CaptureScore[OwnKinds[a]][OppKinds[v]] = score;
            CaptureScore[OppKinds[a]][OwnKinds[v]] = score;
        }
    }
}

void GenOwnMoves() { GenList<Side::Own, Gen::All>(); }
void GenOppMoves() { GenList<Side::Opp, Gen::All>(); }
void GenOwnCaptures() { GenList<Side::Own, Gen::Captures>(); }
void GenOppCaptures() { GenList<Side::Opp, Gen::Captures>(); }

void GenOwnQuiets() { GenList<Side::Own, Gen::Quiets>(); }

void GenOppQuiets() { GenList<Side::Opp, Gen::Quiets>(); }

int IsOwnMove(int from, int to) { return IsMove<Side::Own, Gen::All>(from, to); }
int IsOppMove(int from, int to) { return IsMove<Side::Opp, Gen::All>(from, to); }
int IsOwnCapture(int from, int to) { return IsMove<Side::Own, Gen::Captures>(from, to); }
int IsOppCapture(int from, int to) { return IsMove<Side::Opp, Gen::Captures>(from, to); }
int IsOwnQuiet(int from, int to) { return IsQuiet<Side::Own>(from, to); }
int IsOppQuiet(int from, int to) { return IsQuiet<Side::Opp>(from, to); }

int CanEngineCastle(int code) {
    if (!IsEngineCastling(code)) return 0;
    const Castling c = CastlingOf(code);
    if (Board[c.kingFrom] != OwnKing || Board[c.rookFrom] != OwnRook) return 0;
    if (!IsCastlingPathEmpty(code)) return 0;
    // The king's cell, the cell it crosses and its destination, in that
    // order. Each probe puts a king on the cell and asks whether an opponent
    // piece could capture it. Running GenOppCaptures one ply up would answer
    // the same through OwnKingCapturable (it raises the flag exactly when one
    // of its captures lands on OwnKingSquare); the attack test asks only that
    // question. The flag is left as the last probe's generation would leave
    // it.
    const int step = c.kingTo > c.kingFrom ? 1 : -1;
    for (int cell = c.kingFrom;; cell += step) {
        const bool placed = cell != c.kingFrom;
        if (placed) {
            Board[cell] = OwnKing;
            OwnKingSquare = cell;
        }
        OwnKingCapturable = OppCanCapture(cell);
        if (placed) {
            Board[cell] = Empty;
            OwnKingSquare = c.kingFrom;
        }
        if (OwnKingCapturable) return 0;
        if (cell == c.kingTo) return 1;
    }
}

void ResetMovegenState() {
    Ply = 0;
    MoveFrom.fill(0);
    MoveTo.fill(0);
    MoveScore.fill(0);
    OwnMoveIndex = OppMoveIndex = 0;
    OwnKingCapturable = OppKingCapturable = 0;
    GenVisited.fill(0);
    VisitMark.fill(0);
    VisitStamp = 0;
    for (auto& row : HistoryTable) row.fill(0);
}

}  // namespace tess
