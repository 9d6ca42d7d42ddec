#include "search/worker.hpp"

#include <algorithm>
#include <climits>

#include "board/board.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "board/side.hpp"
#include "eval/tables.hpp"

namespace tess {

namespace {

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

}  // namespace

// Makes (from, to) for side S in place and records what the take-back needs.
template <Side S>
int Worker::MakeMove(int from, int to, int material, MoveUndo& undo) {
    using T = SideTraits<S>;
    const int mover = pos.Board[from];
    const int captured = pos.Board[to];
    undo.from = from;
    undo.to = to;
    undo.mover = mover;
    undo.captured = captured;
    undo.hashKey = pos.HashKey;
    undo.pawnKey = pos.PawnHashKey;

    if constexpr (S == Side::Own) {
        MoveOwnListEntry(pos, from, to);
    } else {
        MoveOppListEntry(pos, from, to);
    }
    pos.Board[from] = Empty;
    pos.Board[to] = mover;

    pos.HashKey ^= ZobristTable[mover][from] ^ ZobristTable[mover][to] ^ ZobristTable[captured][to];
    if (captured == T::EnemyPawn) pos.PawnHashKey ^= ZobristTable[captured][to];
    if (mover == T::Pawn) pos.PawnHashKey ^= ZobristTable[mover][from] ^ ZobristTable[mover][to];

    undo.promoted = Promotes<S>(mover, to);
    // Material is engine minus opponent: the engine's gains add, the
    // opponent's subtract.
    constexpr int sign = S == Side::Own ? 1 : -1;
    if (undo.promoted) {
        pos.Board[to] = T::Queen;
        pos.HashKey ^= ZobristTable[T::Pawn][to] ^ ZobristTable[T::Queen][to];
        pos.PawnHashKey ^= ZobristTable[T::Pawn][to];
        material += sign * (evals.PieceValue[T::Queen] - evals.PieceValue[T::Pawn]);
    }
    return material + sign * evals.PieceValue[captured];
}

// Takes back a move of side S made by MakeMove.
template <Side S>
void Worker::UnmakeMove(const MoveUndo& undo) {
    if constexpr (S == Side::Own) {
        MoveOwnListEntry(pos, undo.to, undo.from);
    } else {
        MoveOppListEntry(pos, undo.to, undo.from);
    }
    pos.Board[undo.to] = undo.captured;
    pos.Board[undo.from] = undo.mover;
    pos.HashKey = undo.hashKey;
    pos.PawnHashKey = undo.pawnKey;
}

int Worker::MakeOwnMove(int from, int to, int material, MoveUndo& undo) {
    return MakeMove<Side::Own>(from, to, material, undo);
}
int Worker::MakeOppMove(int from, int to, int material, MoveUndo& undo) {
    return MakeMove<Side::Opp>(from, to, material, undo);
}
void Worker::UnmakeOwnMove(const MoveUndo& undo) { UnmakeMove<Side::Own>(undo); }
void Worker::UnmakeOppMove(const MoveUndo& undo) { UnmakeMove<Side::Opp>(undo); }

void Worker::MakeCastleMove(int code, MoveUndo& undo) {
    undo.from = code;
    undo.to = code;
    undo.mover = OwnKing;
    undo.captured = Empty;
    undo.promoted = false;
    undo.hashKey = pos.HashKey;
    undo.pawnKey = pos.PawnHashKey;
    MakeEngineCastle(pos, code);
    ComputeHashKeys(pos);
}

void Worker::UnmakeCastleMove(const MoveUndo& undo) {
    UnmakeEngineCastle(pos, undo.from);
    pos.HashKey = undo.hashKey;
    pos.PawnHashKey = undo.pawnKey;
}

int Worker::PickBestMove(int last) { return tess::PickBestMove(stack, last); }

int Worker::IsOwnSearchMove(int from, int to) {
    return stack.Ply < NominalDepth ? IsOwnMove(pos, stack, from, to)
                                    : IsOwnCapture(pos, stack, from, to);
}

int Worker::IsOppSearchMove(int from, int to) {
    return stack.Ply < NominalDepth ? IsOppMove(pos, stack, from, to)
                                    : IsOppCapture(pos, stack, from, to);
}

int PickBestMove(MoveStack& ms, int last) {
    ms.MoveScore[last + 1] = PickEndMarker;
    int best = PickFloor;
    int chosen = ms.Ply * PlySlots;
    for (int i = ms.Ply * PlySlots; ms.MoveScore[i] != PickEndMarker; ++i) {
        if (ms.MoveScore[i] > best) {
            best = ms.MoveScore[i];
            chosen = i;
        }
    }
    ms.MoveScore[chosen] = PickedScore;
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
    const int base = ms_.Ply * PlySlots;
    if (!sorted_) {
        if (last_ < base) return -1;
        if (next_ == 0) {
            next_ = 1;
            first_ = PickBestMove(ms_, last_);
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
    ms_.MoveScore[slot] = PickedScore;
    ms_.MoveScore[last_ + 1] = PickEndMarker;
    return slot;
}

void Worker::UpdatePV(int from, int to) {
    const int p = stack.Ply;
    PVTable[p][0] = Move{from, to};
    if (p + 1 >= MaxPly) return;  // no row below the deepest one
    const int span = std::min(PVRowLimit - p, PVColumns - 1);
    for (int k = 1; k <= span; ++k) PVTable[p][k] = PVTable[p + 1][k - 1];
}

void Worker::CreditQuietMove(int from, int to) {
    KillerMove[stack.Ply] = Move{from, to};
    // A castling code is not a square of the history table.
    if (from > OffBoard) return;
    const int rem = std::clamp(NominalDepth - stack.Ply, 0, MaxPly - 1);
    stack.HistoryTable[from][to] = (stack.HistoryTable[from][to] + HistoryBonus[rem]) & HistoryMask;
}

void Worker::AgeHistory() {
    for (int from = 0; from < HistoryAgedSquares; ++from)
        for (int to = 0; to < HistoryAgedSquares; ++to)
            stack.HistoryTable[from][to] /= HistoryAgeDivisor;
}

void Worker::ResetSearchState() {
    NominalDepth = 0;
    PVRowLimit = 0;
    NodeCount = 0;
    InCheckAtPly.fill(0);
    NullMoveAtPly.fill(0);
    PathKeys.fill(0);
    for (auto& row : PVTable) row.fill(Move{});
    KillerMove.fill(Move{});
}

void Worker::Clear() {
    pos = Position{};
    ResetMoveStack(stack);
    evals.PieceValue = StartPieceValue;
    evals.EndgameFlag = 0;
    evals.EvalCache.Clear();
    evals.PawnCache.Clear();
    ResetSearchState();
    MoveMaterial.fill(0);
    SearchState = SearchRunning;
    Pondering = 0;
    MaxIterationDepth = LastIteration;
    ChosenMove = Move{};
}

}  // namespace tess
