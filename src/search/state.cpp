#include "search/state.hpp"

#include <algorithm>
#include <climits>

#include "board/board.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "board/side.hpp"
#include "eval/tables.hpp"

namespace tess {

namespace {

// Remaining depths up to this one double the history bonus; deeper ones get
// the flat maximum.
constexpr int HistoryDoublingDepths = 16;
constexpr int HistoryBonusMax = 65536;

// PickBestMove: the end marker behind a list, the floor a candidate must
// beat, and the score that marks a slot as already picked.
constexpr int PickEndMarker = INT_MAX;
constexpr int PickFloor = -16384;
constexpr int PickedScore = -32768;

// History is aged over the playing area only (rows and columns 0..98).
constexpr int HistoryAgedSquares = 99;
constexpr int HistoryAgeDivisor = 8;

// Inside the search a pawn that reaches the other side's back rank always
// becomes a queen.
template <Side S>
constexpr bool Promotes(int mover, int to) {
    // The two sides promote at opposite edges of the board.
    if constexpr (S == Side::Own) {
        return mover == OwnPawn && to > OwnPromotionAbove;
    } else {
        return mover == OppPawn && to < OppPromotionBelow;
    }
}

// Makes (from, to) for side S in place and records what the take-back needs.
template <Side S>
int MakeMove(int from, int to, int material, MoveUndo& undo) {
    using T = SideTraits<S>;
    const int mover = Pos.Board[from];
    const int captured = Pos.Board[to];
    undo.from = from;
    undo.to = to;
    undo.mover = mover;
    undo.captured = captured;
    undo.hashKey = Pos.HashKey;
    undo.pawnKey = Pos.PawnHashKey;

    if constexpr (S == Side::Own) {
        MoveOwnListEntry(Pos, from, to);
    } else {
        MoveOppListEntry(Pos, from, to);
    }
    Pos.Board[from] = Empty;
    Pos.Board[to] = mover;

    Pos.HashKey ^= ZobristTable[mover][from] ^ ZobristTable[mover][to] ^ ZobristTable[captured][to];
    if (captured == T::EnemyPawn) Pos.PawnHashKey ^= ZobristTable[captured][to];
    if (mover == T::Pawn) Pos.PawnHashKey ^= ZobristTable[mover][from] ^ ZobristTable[mover][to];

    undo.promoted = Promotes<S>(mover, to);
    // Material is engine minus opponent: the engine's gains add, the
    // opponent's subtract.
    constexpr int sign = S == Side::Own ? 1 : -1;
    if (undo.promoted) {
        Pos.Board[to] = T::Queen;
        Pos.HashKey ^= ZobristTable[T::Pawn][to] ^ ZobristTable[T::Queen][to];
        Pos.PawnHashKey ^= ZobristTable[T::Pawn][to];
        material += sign * (Evals.PieceValue[T::Queen] - Evals.PieceValue[T::Pawn]);
    }
    return material + sign * Evals.PieceValue[captured];
}

// Takes back a move of side S made by MakeMove.
template <Side S>
void UnmakeMove(const MoveUndo& undo) {
    if constexpr (S == Side::Own) {
        MoveOwnListEntry(Pos, undo.to, undo.from);
    } else {
        MoveOppListEntry(Pos, undo.to, undo.from);
    }
    Pos.Board[undo.to] = undo.captured;
    Pos.Board[undo.from] = undo.mover;
    Pos.HashKey = undo.hashKey;
    Pos.PawnHashKey = undo.pawnKey;
}

}  // namespace

void ClearEvalCaches() {
    Evals.EvalCache.Clear();
    Evals.PawnCache.Clear();
}

void FillHistoryBonus() {
    HistoryBonus[0] = 0;
    for (int d = 1; d < MaxPly; ++d)
        HistoryBonus[d] = d <= HistoryDoublingDepths ? 1 << (d - 1) : HistoryBonusMax;
}

int MakeOwnMove(int from, int to, int material, MoveUndo& undo) {
    return MakeMove<Side::Own>(from, to, material, undo);
}
int MakeOppMove(int from, int to, int material, MoveUndo& undo) {
    return MakeMove<Side::Opp>(from, to, material, undo);
}
void UnmakeOwnMove(const MoveUndo& undo) { UnmakeMove<Side::Own>(undo); }
void UnmakeOppMove(const MoveUndo& undo) { UnmakeMove<Side::Opp>(undo); }

void MakeCastleMove(int code, MoveUndo& undo) {
    undo.from = code;
    undo.to = code;
    undo.mover = OwnKing;
    undo.captured = Empty;
    undo.promoted = false;
    undo.hashKey = Pos.HashKey;
    undo.pawnKey = Pos.PawnHashKey;
    MakeEngineCastle(Pos, code);
    ComputeHashKeys(Pos);
}

void UnmakeCastleMove(const MoveUndo& undo) {
    UnmakeEngineCastle(Pos, undo.from);
    Pos.HashKey = undo.hashKey;
    Pos.PawnHashKey = undo.pawnKey;
}

int IsOwnSearchMove(int from, int to) {
    return Stack.Ply < NominalDepth ? IsOwnMove(Pos, Stack, from, to)
                                    : IsOwnCapture(Pos, Stack, from, to);
}

int IsOppSearchMove(int from, int to) {
    return Stack.Ply < NominalDepth ? IsOppMove(Pos, Stack, from, to)
                                    : IsOppCapture(Pos, Stack, from, to);
}

int PickBestMove(int last) {
    Stack.MoveScore[last + 1] = PickEndMarker;
    int best = PickFloor;
    int chosen = Stack.Ply * PlySlots;
    for (int i = Stack.Ply * PlySlots; Stack.MoveScore[i] != PickEndMarker; ++i) {
        if (Stack.MoveScore[i] > best) {
            best = Stack.MoveScore[i];
            chosen = i;
        }
    }
    Stack.MoveScore[chosen] = PickedScore;
    return chosen;
}

void MovePicker::Sort() {
    // Insertion sort, largest key first: the lists sorted here are mostly a
    // handful of captures, and the keys are distinct.
    for (int i = 1; i < count_; ++i) {
        const std::int64_t key = keys_[i];
        int j = i;
        for (; j > 0 && keys_[j - 1] < key; --j) keys_[j] = keys_[j - 1];
        keys_[j] = key;
    }
    sorted_ = true;
}

int MovePicker::Next() {
    const int base = Stack.Ply * PlySlots;
    if (!sorted_) {
        if (last_ < base) return -1;
        if (next_ == 0) {
            next_ = 1;
            first_ = PickBestMove(last_);
            return first_;
        }
        // Everything but the slot already picked.
        for (int i = base; i <= last_; ++i)
            if (i != first_) keys_[count_++] = Key(i, base);
        Sort();
        next_ = 0;
    }
    if (next_ == count_) return -1;
    const int slot = base + 255 - static_cast<int>(keys_[next_++] & 255);
    Stack.MoveScore[slot] = PickedScore;
    Stack.MoveScore[last_ + 1] = PickEndMarker;
    return slot;
}

void UpdatePV(int from, int to) {
    const int p = Stack.Ply;
    PVTable[p][0] = Move{from, to};
    if (p + 1 >= MaxPly) return;  // no row below the deepest one
    const int span = std::min(PVRowLimit - p, PVColumns - 1);
    for (int k = 1; k <= span; ++k) PVTable[p][k] = PVTable[p + 1][k - 1];
}

void CreditQuietMove(int from, int to) {
    KillerMove[Stack.Ply] = Move{from, to};
    // A castling code is not a square of the history table.
    if (from > OffBoard) return;
    const int rem = std::clamp(NominalDepth - Stack.Ply, 0, MaxPly - 1);
    Stack.HistoryTable[from][to] = (Stack.HistoryTable[from][to] + HistoryBonus[rem]) & HistoryMask;
}

void AgeHistory() {
    for (int from = 0; from < HistoryAgedSquares; ++from)
        for (int to = 0; to < HistoryAgedSquares; ++to)
            Stack.HistoryTable[from][to] /= HistoryAgeDivisor;
}

void ResetSearchState() {
    NominalDepth = 0;
    PVRowLimit = 0;
    NodeCount = 0;
    InCheckAtPly.fill(0);
    NullMoveAtPly.fill(0);
    PathKeys.fill(0);
    for (auto& row : PVTable) row.fill(Move{});
    KillerMove.fill(Move{});
    FillHistoryBonus();
}

}  // namespace tess
