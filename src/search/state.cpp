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
    const int mover = Board[from];
    const int captured = Board[to];
    undo.from = from;
    undo.to = to;
    undo.mover = mover;
    undo.captured = captured;
    undo.hashKey = HashKey;
    undo.pawnKey = PawnHashKey;

    if constexpr (S == Side::Own) {
        MoveOwnListEntry(from, to);
    } else {
        MoveOppListEntry(from, to);
    }
    Board[from] = Empty;
    Board[to] = mover;

    HashKey ^= ZobristTable[mover][from] ^ ZobristTable[mover][to] ^ ZobristTable[captured][to];
    if (captured == T::EnemyPawn) PawnHashKey ^= ZobristTable[captured][to];
    if (mover == T::Pawn) PawnHashKey ^= ZobristTable[mover][from] ^ ZobristTable[mover][to];

    undo.promoted = Promotes<S>(mover, to);
    // Material is engine minus opponent: the engine's gains add, the
    // opponent's subtract.
    constexpr int sign = S == Side::Own ? 1 : -1;
    if (undo.promoted) {
        Board[to] = T::Queen;
        HashKey ^= ZobristTable[T::Pawn][to] ^ ZobristTable[T::Queen][to];
        PawnHashKey ^= ZobristTable[T::Pawn][to];
        material += sign * (PieceValue[T::Queen] - PieceValue[T::Pawn]);
    }
    return material + sign * PieceValue[captured];
}

// Takes back a move of side S made by MakeMove.
template <Side S>
void UnmakeMove(const MoveUndo& undo) {
    if constexpr (S == Side::Own) {
        MoveOwnListEntry(undo.to, undo.from);
    } else {
        MoveOppListEntry(undo.to, undo.from);
    }
    Board[undo.to] = undo.captured;
    Board[undo.from] = undo.mover;
    HashKey = undo.hashKey;
    PawnHashKey = undo.pawnKey;
}

}  // namespace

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
    undo.hashKey = HashKey;
    undo.pawnKey = PawnHashKey;
    MakeEngineCastle(code);
    ComputeHashKeys();
}

void UnmakeCastleMove(const MoveUndo& undo) {
    UnmakeEngineCastle(undo.from);
    HashKey = undo.hashKey;
    PawnHashKey = undo.pawnKey;
}

int IsOwnSearchMove(int from, int to) {
    return Ply < NominalDepth ? IsOwnMove(from, to) : IsOwnCapture(from, to);
}

int IsOppSearchMove(int from, int to) {
    return Ply < NominalDepth ? IsOppMove(from, to) : IsOppCapture(from, to);
}

int PickBestMove(int last) {
    MoveScore[last + 1] = PickEndMarker;
    int best = PickFloor;
    int chosen = Ply * PlySlots;
    for (int i = Ply * PlySlots; MoveScore[i] != PickEndMarker; ++i) {
        if (MoveScore[i] > best) {
            best = MoveScore[i];
            chosen = i;
        }
    }
    MoveScore[chosen] = PickedScore;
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
    const int base = Ply * PlySlots;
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
    MoveScore[slot] = PickedScore;
    MoveScore[last_ + 1] = PickEndMarker;
    return slot;
}

void UpdatePV(int from, int to) {
    const int p = Ply;
    PVTable[p][0] = Move{from, to};
    if (p + 1 >= MaxPly) return;  // no row below the deepest one
    const int span = std::min(PVRowLimit - p, PVColumns - 1);
    for (int k = 1; k <= span; ++k) PVTable[p][k] = PVTable[p + 1][k - 1];
}

void CreditQuietMove(int from, int to) {
    KillerMove[Ply] = Move{from, to};
    // A castling code is not a square of the history table.
    if (from > OffBoard) return;
    const int rem = std::clamp(NominalDepth - Ply, 0, MaxPly - 1);
    HistoryTable[from][to] = (HistoryTable[from][to] + HistoryBonus[rem]) & HistoryMask;
}

void AgeHistory() {
    for (int from = 0; from < HistoryAgedSquares; ++from)
        for (int to = 0; to < HistoryAgedSquares; ++to) HistoryTable[from][to] /= HistoryAgeDivisor;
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
