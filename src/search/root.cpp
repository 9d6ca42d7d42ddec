// Root search over the legal root moves (ply 1, slots 128 .. last).
#include "search/worker.hpp"

#include <utility>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "eval/tables.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/margins.hpp"
#include "search/search_side.hpp"
#include "search/state.hpp"

namespace tess {

// Swaps two root slots with all four of their fields.
void Worker::SwapSlots(int a, int b) {
    std::swap(stack.MoveFrom[a], stack.MoveFrom[b]);
    std::swap(stack.MoveTo[a], stack.MoveTo[b]);
    std::swap(stack.MoveScore[a], stack.MoveScore[b]);
    std::swap(MoveMaterial[a], MoveMaterial[b]);
}

// Makes root slot i; returns the material balance after it.
int Worker::MakeRootMove(int i, MoveUndo& undo) {
    const int from = stack.MoveFrom[i];
    if (IsEngineCastling(from)) {
        MakeCastleMove(from, undo);
        return MoveMaterial[i];
    }
    return MakeOwnMove(from, stack.MoveTo[i], MoveMaterial[i], undo);
}

// Takes back a root move made by MakeRootMove.
void Worker::UnmakeRootMove(const MoveUndo& undo) {
    if (IsEngineCastling(undo.from)) {
        UnmakeCastleMove(undo);
    } else {
        UnmakeOwnMove(undo);
    }
}

// A root move that captured nothing and is not castling earns the history
// bonus of the iteration's depth.
void Worker::CreditRootMove(const MoveUndo& undo) {
    if (undo.captured != Empty || IsEngineCastling(undo.from)) return;
    int& entry = stack.HistoryTable[undo.from][undo.to];
    entry = (entry + HistoryBonus[NominalDepth - RootPly]) & HistoryMask;
}

int Worker::RootSearchStatic(int alpha) {
    const std::uint64_t savedKey = pos.HashKey, savedPawnKey = pos.PawnHashKey;
    const int last = stack.OwnMoveIndex;
    stack.Ply = RootPly;
    bool noLegalMoveYet = true;
    if (IsAttackedByOpp(pos, stack, pos.OwnKingSquare)) {
        noLegalMoveYet = false;
        InCheckAtPly[RootPly] = 1;
    }
    for (int i = RootFirst; i <= last; ++i) {
        MoveUndo undo;
        MakeRootMove(i, undo);
        // The positional score after the move plus the piece taken: neither
        // the root balance nor a promotion's gain is counted here.
        int v = EvaluateHere() + evals.PieceValue[undo.captured];
        if (noLegalMoveYet && !IsAttackedByOpp(pos, stack, pos.OwnKingSquare))
            noLegalMoveYet = false;
        if (SearchState != SearchRunning) v = alpha;
        if (v > alpha) {
            KillerMove[RootPly] = Move{undo.from, undo.to};
            alpha = v;
            CreditRootMove(undo);
            UpdatePV(undo.from, undo.to);
            rootScoreSoFar_ = v;
            rootScoreIsBound_ = false;
        }
        UnmakeRootMove(undo);
        stack.MoveScore[i] = v;
        if (SearchState != SearchRunning) break;
    }
    pos.HashKey = savedKey;
    pos.PawnHashKey = savedPawnKey;
    if (noLegalMoveYet && !InCheckAtPly[RootPly]) alpha = DrawScore;
    for (int i = RootFirst; i <= last; ++i)
        if (Move{stack.MoveFrom[i], stack.MoveTo[i]} == KillerMove[RootPly])
            stack.MoveScore[i] += BestMoveBonus;
    SortMoves(RootFirst, last);
    return alpha;
}

int Worker::RootSearch(int alpha, int beta) {
    const std::uint64_t savedKey = pos.HashKey, savedPawnKey = pos.PawnHashKey;
    stack.Ply = RootPly;
    const int last = stack.OwnMoveIndex;
    PathKeys[RootPly] = pos.HashKey;
    int failHigh = 0, failLow = 0;
    bool noLegalMoveYet = true;
    if (IsAttackedByOpp(pos, stack, pos.OwnKingSquare)) {
        noLegalMoveYet = false;
        InCheckAtPly[RootPly] = 1;
    }
    int i = RootFirst;
    while (i <= last) {
        // Every move after the first is first tried with a null window.
        if (failHigh == 0 && i != RootFirst) beta = alpha + 1;
        if (request_->control != nullptr) {
            SearchReport report = ReportNow(SearchReport::Kind::CurrentMove, NominalDepth - RootPly);
            report.moves.push_back(Move{stack.MoveFrom[i], stack.MoveTo[i]});
            report.moveNumber = i - RootFirst + 1;
            Report(report);
        }
        MoveUndo undo;
        const int after = MakeRootMove(i, undo);
        int r = request_->history != nullptr && request_->history->Repeats(pos)
                    ? DrawScore
                    : Search<Side::Opp>(alpha, beta, after);
        if (noLegalMoveYet && !IsAttackedByOpp(pos, stack, pos.OwnKingSquare))
            noLegalMoveYet = false;
        // A result obtained after the search was told to stop is ignored.
        if (SearchState != SearchRunning) r = alpha;
        UnmakeRootMove(undo);
        if (r > alpha) {
            const bool failedHigh = failLow == 0 && r >= beta && r < Infinity;
            alpha = r;
            KillerMove[RootPly] = Move{undo.from, undo.to};
            CreditRootMove(undo);
            UpdatePV(undo.from, undo.to);
            rootScoreSoFar_ = r;
            rootScoreIsBound_ = failedHigh;
            if (SearchState != SearchRunning) break;
            if (failedHigh) {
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
    pos.HashKey = savedKey;
    pos.PawnHashKey = savedPawnKey;
    if (noLegalMoveYet && !InCheckAtPly[RootPly]) alpha = DrawScore;
    BestMoveToFront(last);
    return alpha;
}

void Worker::SortMoves(int first, int last) {
    while (first < last) {
        SwapSlots(first, (first + last) / 2);
        int k = first;
        for (int j = first + 1; j <= last; ++j) {
            if (stack.MoveScore[first] < stack.MoveScore[j]) {
                ++k;
                SwapSlots(k, j);
            }
        }
        SwapSlots(first, k);
        SortMoves(first, k - 1);
        first = k + 1;
    }
}

void Worker::BestMoveToFront(int last) {
    for (int i = RootFirst; i <= last; ++i) {
        if (Move{stack.MoveFrom[i], stack.MoveTo[i]} == KillerMove[RootPly]) {
            stack.MoveScore[i] = BestMoveBonus;
            SwapSlots(i, RootFirst);
        }
    }
}

}  // namespace tess
