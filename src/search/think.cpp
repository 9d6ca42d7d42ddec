// The engine's decision for one move: root preparation, the legal root list,
// only move and book, then iterative deepening with the time rules.
#include "search/think.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "board/movetext.hpp"
#include "book/probe.hpp"
#include "eval/tables.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/margins.hpp"
#include "search/root.hpp"
#include "search/state.hpp"

namespace tess {

namespace {

constexpr int RootPly = 1;
constexpr int RootFirst = RootPly * PlySlots;
constexpr int RootLastSlot = RootFirst + PlySlots - 1;
// Score of a root move that leaves the engine's king capturable.
constexpr int IllegalRootScore = -Infinity;
// The first iteration is the one-ply static pass.
constexpr int FirstIteration = 2;
// While pondering, an iteration beyond this one is not started.
constexpr int PonderIterationLimit = 49;
// No new iteration once this share of (time per move + bank) is used, or this
// multiple of the base move time.
constexpr double IterationTimeShare = 1.0 / 3.0;
constexpr double IterationTimeMultiple = 2.0;
// Seconds taken from the credit of an only move and of a book move.
constexpr int OnlyMoveCharge = 5;
constexpr double BookMoveCharge = 3.0;
// PVTable cells cleared before each iteration: the from of rows 0..4 and of
// the first 56 columns of row 5.
constexpr int PVClearFullRows = 5;
constexpr int PVClearPartialColumns = 56;
// The thinking line shows at most this many moves of the principal variation.
constexpr int MaxPVMoves = 63;
// Cell differences between two kings standing side by side.
constexpr int KingNeighbourSteps[8] = {-11, -10, -9, -1, 1, 9, 10, 11};

// Room for one move of the principal variation: its text and a space.
constexpr int PVMoveRoom = 6;
// The text handed out by PrincipalVariationText, private to this file and
// valid until the next call.
char PVText[MaxPVMoves * PVMoveRoom + 1];

// True when square touches the opponent's king.
bool NextToOppKing(int square) {
    for (int d : KingNeighbourSteps)
        if (square - Pos.OppKingSquare == d) return true;
    return false;
}

// Root list of Think: the legal moves of the engine (castling appended),
// sorted, in slots 128 .. the returned last slot.
int BuildRootList(int rootMaterial) {
    GenOwnMoves(Pos, Stack);
    int last = Stack.OwnMoveIndex;
    for (int i = RootFirst; i <= last; ++i) {
        MoveUndo undo;
        MakeOwnMove(Stack.MoveFrom[i], Stack.MoveTo[i], rootMaterial, undo);
        const bool illegal = (undo.mover == OwnKing && NextToOppKing(undo.to)) ||
                             IsAttackedByOpp(Pos, Stack, Pos.OwnKingSquare);
        if (illegal ||
            ActiveSearchControl().IsRootMoveExcluded(Move{Stack.MoveFrom[i], Stack.MoveTo[i]}))
            Stack.MoveScore[i] = IllegalRootScore;
        MoveMaterial[i] = rootMaterial;
        UnmakeOwnMove(undo);
    }
    if (Pos.EngineMayCastle == 1) {
        for (const bool kingSide : {true, false}) {
            const int code = EngineCastling(Pos.EngineColor, kingSide);
            // A full list has no slot left for castling.
            if (last >= RootLastSlot || !CanEngineCastle(Pos, Stack, code)) continue;
            if (ActiveSearchControl().IsRootMoveExcluded(Move{code, code})) continue;
            ++last;
            Stack.MoveFrom[last] = code;
            Stack.MoveTo[last] = code;
            Stack.MoveScore[last] = rootMaterial;
            MoveMaterial[last] = rootMaterial;
        }
    }
    SortMoves(RootFirst, last);
    for (int i = RootFirst; i <= last; ++i) {
        if (Stack.MoveScore[i] == IllegalRootScore) {
            last = i - 1;
            break;
        }
    }
    return last;
}

// Clears the lines of the previous iteration before a new one.
void ClearPVForIteration() {
    for (int row = 0; row < PVClearFullRows; ++row)
        for (auto& m : PVTable[row]) m.from = 0;
    for (int col = 0; col < PVClearPartialColumns; ++col) PVTable[PVClearFullRows][col].from = 0;
}

// The best move of the interrupted or stopped iteration, if it has one.
void TakeBestSoFar() {
    if (PVTable[RootPly][0].from != 0) ChosenMove = PVTable[RootPly][0];
}

}  // namespace

void SeedKillers(int count) {
    for (int k = 0; k < count && k + 1 < MaxPly && k < PVColumns; ++k)
        KillerMove[k + 1] = PVTable[RootPly][k];
}

const char* PrincipalVariationText() {
    std::size_t used = 0;
    PVText[0] = '\0';
    for (int k = 0; k < MaxPVMoves && PVTable[RootPly][k].from != 0; ++k) {
        const Move m = PVTable[RootPly][k];
        const int n = std::snprintf(PVText + used, sizeof PVText - used, "%s ",
                                    MoveToText(Pos, m.from, m.to).c_str());
        if (n < 0 || used + n >= sizeof PVText) break;
        used += n;
    }
    return PVText;
}

int PrepareRoot() {
    // Step 1: a running search with its clock started.
    NodeCount = 0;
    SearchState = SearchRunning;
    SearchClockMark = ActiveSearchControl().Milliseconds();
    ElapsedSeconds = 0;

    // Step 2: root preparation.
    const int rootMaterial = PrepareMaterialValues(Pos, Evals.PieceValue);
    Stack.Ply = RootPly;
    BuildPieceLists(Pos);
    ComputeHashKeys(Pos);
    InCheckAtPly[RootPly] = 0;
    Evals.EndgameFlag = EndgameFlagOf(Pos);
    NullMoveAtPly.fill(0);

    // Steps 3 to 5: the legal root moves.
    return BuildRootList(rootMaterial);
}

void Think() {
    const int last = PrepareRoot();

    // Step 6: only move.
    if (Pondering == 0 && last == RootFirst) {
        // An only move takes no time, so it may add to the bank but never
        // draw on it (at under 5 s a move the charge would exceed the credit).
        if (KeepTimeBank && TimePerMove - OnlyMoveCharge + Increment > 0) {
            TimeBank += TimePerMove - OnlyMoveCharge;
            TimeBank += Increment;
        }
        ChosenMove = Move{Stack.MoveFrom[RootFirst], Stack.MoveTo[RootFirst]};
        return;
    }

    // Step 7: the root list's nodes do not count.
    NodeCount = 0;

    // Step 8: book. The credit is given even when the book move is not legal.
    // Like an only move, a book move never lowers the bank.
    if (Pondering == 0 && BookLife != 0 && ProbeBook(Pos, ChosenMove) == 1) {
        if (KeepTimeBank && TimePerMove + Increment - BookMoveCharge > 0)
            TimeBank = TimeBank + TimePerMove + Increment - BookMoveCharge;
        for (int i = RootFirst; i <= last; ++i)
            if (Move{Stack.MoveFrom[i], Stack.MoveTo[i]} == ChosenMove) return;
    }

    // Step 9: the clock starts again for the iterations.
    SearchClockMark = ActiveSearchControl().Milliseconds();
    ElapsedSeconds = 0;

    // Step 10: iterations.
    int low = -Infinity, high = Infinity;
    for (int j = FirstIteration;; ++j) {
        if (Pondering == 1 && j > PonderIterationLimit) {
            ActiveSearchControl().ReportPonderLimit();
            return;
        }
        NominalDepth = j;
        PVRowLimit = j + 1;
        ClearPVForIteration();
        Stack.OwnMoveIndex = last;

        const int score = j == FirstIteration ? RootSearchStatic(-Infinity) : RootSearch(low, high);

        // Time rule: no new iteration once a third of the move's time (with
        // the bank) or twice the base move time is spent. Skipped after a
        // score that fell out of the bottom of its window.
        if (j > FirstIteration && Pondering == 0 && SearchState == SearchRunning && score > low) {
            if (ElapsedSeconds > (TimePerMove + TimeBank) * IterationTimeShare ||
                ElapsedSeconds > IterationTimeMultiple * BaseMoveTime) {
                if (KeepTimeBank) {
                    TimeBank += Increment;
                    TimeBank += TimePerMove - ElapsedSeconds;
                }
                SearchState = SearchStop;
                TakeBestSoFar();
                return;
            }
        }

        Stack.Ply = RootPly;

        // Interrupted iteration: nothing is printed for it.
        if (SearchState != SearchRunning) {
            if (Pondering == 0 && j > FirstIteration + 1 && KeepTimeBank) {
                TimeBank += TimePerMove - ElapsedSeconds;
                TimeBank += Increment;
            }
            TakeBestSoFar();
            return;
        }

        SeedKillers(PVRowLimit);
        ActiveSearchControl().ReportIteration(j - 1, score);
        low = score - AspirationHalfWidth;
        high = score + AspirationHalfWidth;
        ChosenMove = PVTable[RootPly][0];
        if (Pondering == 0 && std::abs(score) > MateScoreThreshold) return;
        if (j + 1 > std::min(MaxIterationDepth, LastIteration)) return;
        if (!ActiveSearchControl().StartNextIteration()) return;
    }
}

}  // namespace tess
