// Root search over the legal root moves (ply 1, slots 128 .. last).
#include "search/root.hpp"

#include <utility>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "eval/tables.hpp"
#include "search/alphabeta.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/margins.hpp"
#include "search/search_side.hpp"
#include "search/state.hpp"

namespace tess {

namespace {

constexpr int RootPly = 1;
constexpr int RootFirst = RootPly * PlySlots;  // slot of the first root move

// Swaps two root slots with all four of their fields.
void SwapSlots(int a, int b) {
    std::swap(Stack.MoveFrom[a], Stack.MoveFrom[b]);
    std::swap(Stack.MoveTo[a], Stack.MoveTo[b]);
    std::swap(Stack.MoveScore[a], Stack.MoveScore[b]);
    std::swap(MoveMaterial[a], MoveMaterial[b]);
}

// Any from above 128 is an engine castling code.
bool IsCastleCode(int from) { return from > OffBoard; }

// Makes root slot i; returns the material balance after it.
int MakeRootMove(int i, MoveUndo& undo) {
    const int from = Stack.MoveFrom[i];
    if (IsCastleCode(from)) {
        MakeCastleMove(from, undo);
        return MoveMaterial[i];
    }
    return MakeOwnMove(from, Stack.MoveTo[i], MoveMaterial[i], undo);
}

// Takes back a root move made by MakeRootMove.
void UnmakeRootMove(const MoveUndo& undo) {
    if (IsCastleCode(undo.from)) {
        UnmakeCastleMove(undo);
    } else {
        UnmakeOwnMove(undo);
    }
}

// A root move that captured nothing and is not castling earns the history
// bonus of the iteration's depth.
void CreditRootMove(const MoveUndo& undo) {
    if (undo.captured != Empty || IsCastleCode(undo.from)) return;
    int& entry = Stack.HistoryTable[undo.from][undo.to];
    entry = (entry + HistoryBonus[NominalDepth - RootPly]) & HistoryMask;
}

}  // namespace

int RootSearchStatic(int alpha) {
    const std::uint64_t savedKey = Pos.HashKey, savedPawnKey = Pos.PawnHashKey;
    const int last = Stack.OwnMoveIndex;
    Stack.Ply = RootPly;
    bool noLegalMoveYet = true;
    if (IsAttackedByOpp(Pos, Stack, Pos.OwnKingSquare)) {
        noLegalMoveYet = false;
        InCheckAtPly[RootPly] = 1;
    }
    for (int i = RootFirst; i <= last; ++i) {
        MoveUndo undo;
        MakeRootMove(i, undo);
        // The positional score after the move plus the piece taken: neither
        // the root balance nor a promotion's gain is counted here.
        int v = EvaluateHere() + Evals.PieceValue[undo.captured];
        if (noLegalMoveYet && !IsAttackedByOpp(Pos, Stack, Pos.OwnKingSquare))
            noLegalMoveYet = false;
        if (SearchState != SearchRunning) v = alpha;
        if (v > alpha) {
            KillerMove[RootPly] = Move{undo.from, undo.to};
            alpha = v;
            CreditRootMove(undo);
            UpdatePV(undo.from, undo.to);
        }
        UnmakeRootMove(undo);
        Stack.MoveScore[i] = v;
        if (SearchState != SearchRunning) break;
    }
    Pos.HashKey = savedKey;
    Pos.PawnHashKey = savedPawnKey;
    if (noLegalMoveYet && !InCheckAtPly[RootPly]) alpha = DrawScore;
    for (int i = RootFirst; i <= last; ++i)
        if (Move{Stack.MoveFrom[i], Stack.MoveTo[i]} == KillerMove[RootPly])
            Stack.MoveScore[i] += BestMoveBonus;
    SortMoves(RootFirst, last);
    return alpha;
}

int RootSearch(int alpha, int beta) {
    const std::uint64_t savedKey = Pos.HashKey, savedPawnKey = Pos.PawnHashKey;
    Stack.Ply = RootPly;
    const int last = Stack.OwnMoveIndex;
    PathKeys[RootPly] = Pos.HashKey;
    int failHigh = 0, failLow = 0;
    bool noLegalMoveYet = true;
    if (IsAttackedByOpp(Pos, Stack, Pos.OwnKingSquare)) {
        noLegalMoveYet = false;
        InCheckAtPly[RootPly] = 1;
    }
    int i = RootFirst;
    while (i <= last) {
        // Every move after the first is first tried with a null window.
        if (failHigh == 0 && i != RootFirst) beta = alpha + 1;
        MoveUndo undo;
        const int after = MakeRootMove(i, undo);
        int r =
            ActiveSearchControl().IsGameRepetition() ? DrawScore : SearchOpp(alpha, beta, after);
        if (noLegalMoveYet && !IsAttackedByOpp(Pos, Stack, Pos.OwnKingSquare))
            noLegalMoveYet = false;
        // A result obtained after the search was told to stop is ignored.
        if (SearchState != SearchRunning) r = alpha;
        UnmakeRootMove(undo);
        if (r > alpha) {
            alpha = r;
            KillerMove[RootPly] = Move{undo.from, undo.to};
            CreditRootMove(undo);
            UpdatePV(undo.from, undo.to);
            if (SearchState != SearchRunning) break;
            if (failLow == 0 && r >= beta && r < Infinity) {
                // Fail high: search the same move again in a wider window.
                alpha = r - 1;
                switch (failHigh) {
                case 0:
                    failHigh = WidenStageSmall;
                    beta = r + WidenSmall;
                    break;
                case WidenStageSmall:
                    failHigh = WidenStageLarge;
                    beta = r + WidenLarge;
                    break;
                case WidenStageLarge:
                    failHigh = WidenStageOpen;
                    beta = Infinity;
                    break;
                default: break;
                }
                PVTable[RootPly][1] = Move{};  // the old line's reply no longer holds
                continue;
            }
            failLow = 0;
            failHigh = 0;
            ++i;
        } else {
            // The first move failed low: search it again with a lower alpha.
            // Once alpha is open a result at the open bound cannot improve,
            // so the widening stops there instead of repeating forever.
            if (failHigh == 0 && i == RootFirst && r > -Infinity) {
                if (SearchState != SearchRunning) break;
                beta = r + 1;
                switch (failLow) {
                case 0:
                    failLow = WidenStageSmall;
                    alpha = r - WidenSmall;
                    break;
                case WidenStageSmall:
                    failLow = WidenStageLarge;
                    alpha = r - WidenLarge;
                    break;
                case WidenStageLarge:
                    failLow = WidenStageOpen;
                    alpha = -Infinity;
                    break;
                default: break;
                }
                continue;
            }
            failLow = 0;
            failHigh = 0;
            if (SearchState != SearchRunning) break;
            ++i;
        }
    }
    Pos.HashKey = savedKey;
    Pos.PawnHashKey = savedPawnKey;
    if (noLegalMoveYet && !InCheckAtPly[RootPly]) alpha = DrawScore;
    BestMoveToFront(last);
    return alpha;
}

void SortMoves(int first, int last) {
    while (first < last) {
        SwapSlots(first, (first + last) / 2);
        int k = first;
        for (int j = first + 1; j <= last; ++j) {
            if (Stack.MoveScore[first] < Stack.MoveScore[j]) {
                ++k;
                SwapSlots(k, j);
            }
        }
        SwapSlots(first, k);
        SortMoves(first, k - 1);
        first = k + 1;
    }
}

void BestMoveToFront(int last) {
    for (int i = RootFirst; i <= last; ++i) {
        if (Move{Stack.MoveFrom[i], Stack.MoveTo[i]} == KillerMove[RootPly]) {
            Stack.MoveScore[i] = BestMoveBonus;
            SwapSlots(i, RootFirst);
        }
    }
}

}  // namespace tess
