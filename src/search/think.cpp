// The engine's decision for one move: root preparation, the legal root list,
// only move and book, then iterative deepening with the time rules.
#include "search/worker.hpp"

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
// PVTable cells cleared before each iteration: the from of rows 0..4 and of
// the first 56 columns of row 5.
constexpr int PVClearFullRows = 5;
constexpr int PVClearPartialColumns = 56;
// Helpers leave out iterations in a pattern of their own, so that they are
// spread over the next few depths instead of all searching the one the
// deciding worker searches: helper i (counted from 0 in a cycle of the
// table's length) skips an iteration when ((j + phase) / size) is odd.
constexpr int HelperSkipSize[] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int HelperSkipPhase[] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
constexpr int HelperSkipCycle = sizeof HelperSkipSize / sizeof HelperSkipSize[0];
// Cell differences between two kings standing side by side.
constexpr int KingNeighbourSteps[8] = {-11, -10, -9, -1, 1, 9, 10, 11};

}  // namespace

bool Worker::NextToOppKing(int square) const {
    for (int d : KingNeighbourSteps)
        if (square - pos.OppKingSquare == d) return true;
    return false;
}

bool Worker::RootMoveAllowed(Move m) const {
    if (request_ == nullptr || request_->rootMoves.empty()) return true;
    for (const Move allowed : request_->rootMoves)
        if (allowed == m) return true;
    return false;
}

// Root list of Think: the legal moves of the engine (castling appended),
// sorted, in slots 128 .. the returned last slot.
int Worker::BuildRootList(int rootMaterial) {
    GenOwnMoves(pos, stack);
    int last = stack.OwnMoveIndex;
    for (int i = RootFirst; i <= last; ++i) {
        MoveUndo undo;
        MakeOwnMove(stack.MoveFrom[i], stack.MoveTo[i], rootMaterial, undo);
        const bool illegal = (undo.mover == OwnKing && NextToOppKing(undo.to)) ||
                             IsAttackedByOpp(pos, stack, pos.OwnKingSquare);
        if (illegal || !RootMoveAllowed(Move{stack.MoveFrom[i], stack.MoveTo[i]}))
            stack.MoveScore[i] = IllegalRootScore;
        MoveMaterial[i] = rootMaterial;
        UnmakeOwnMove(undo);
    }
    if (pos.EngineMayCastle == 1) {
        for (const bool kingSide : {true, false}) {
            const int code = EngineCastling(pos.EngineColor, kingSide);
            // A full list has no slot left for castling.
            if (last >= RootLastSlot || !CanEngineCastle(pos, stack, code)) continue;
            if (!RootMoveAllowed(Move{code, code})) continue;
            ++last;
            stack.MoveFrom[last] = code;
            stack.MoveTo[last] = code;
            stack.MoveScore[last] = rootMaterial;
            MoveMaterial[last] = rootMaterial;
        }
    }
    SortMoves(RootFirst, last);
    for (int i = RootFirst; i <= last; ++i) {
        if (stack.MoveScore[i] == IllegalRootScore) {
            last = i - 1;
            break;
        }
    }
    return last;
}

// Clears the lines of the previous iteration before a new one.
void Worker::ClearPVForIteration() {
    for (int row = 0; row < PVClearFullRows; ++row)
        for (auto& m : PVTable[row]) m.from = 0;
    for (int col = 0; col < PVClearPartialColumns; ++col) PVTable[PVClearFullRows][col].from = 0;
}

// The best move of the interrupted or stopped iteration, if it has one.
void Worker::TakeBestSoFar() {
    if (PVTable[RootPly][0].from != 0) ChosenMove = PVTable[RootPly][0];
}

void Worker::SeedKillers(int count) {
    for (int k = 0; k < count && k + 1 < MaxPly && k < PVColumns; ++k)
        KillerMove[k + 1] = PVTable[RootPly][k];
}

const char* Worker::PrincipalVariationText() const {
    std::size_t used = 0;
    pvText_[0] = '\0';
    for (int k = 0; k < MaxPVMoves && PVTable[RootPly][k].from != 0; ++k) {
        const Move m = PVTable[RootPly][k];
        const int n = std::snprintf(pvText_ + used, sizeof pvText_ - used, "%s ",
                                    MoveToText(pos, m.from, m.to).c_str());
        if (n < 0 || used + n >= sizeof pvText_) break;
        used += n;
    }
    return pvText_;
}

int Worker::PrepareRoot() {
    // Step 1: a running search (its clock is started by Think).
    NodeCount = 0;
    SearchState = SearchRunning;

    // Step 2: root preparation.
    const int rootMaterial = PrepareMaterialValues(pos, evals.PieceValue);
    stack.Ply = RootPly;
    BuildPieceLists(pos);
    ComputeHashKeys(pos);
    InCheckAtPly[RootPly] = 0;
    evals.EndgameFlag = EndgameFlagOf(pos);
    NullMoveAtPly.fill(0);

    // Steps 3 to 5: the legal root moves.
    return BuildRootList(rootMaterial);
}

bool Worker::SkipsIteration(int j) const {
    if (helperIndex_ == 0) return false;
    const int i = (helperIndex_ - 1) % HelperSkipCycle;
    return ((j + HelperSkipPhase[i]) / HelperSkipSize[i]) % 2 != 0;
}

void Worker::Poll() {
    if (request_ == nullptr) return;
    if (sharedStop_ != nullptr) {
        PublishedNodes.store(NodeCount, std::memory_order_relaxed);
        if (sharedStop_->load(std::memory_order_relaxed)) Stop();
        return;
    }
    if (request_->maxNodes > 0 && NodeCount >= request_->maxNodes) Stop();
    if (Pondering == 0 && request_->time != nullptr && request_->time->Expired()) Stop();
    if (request_->control != nullptr) request_->control->Poll(*this);
}

void Worker::PonderHit() {
    if (Pondering == 0) return;
    Pondering = 0;
    const bool spent =
        request_ != nullptr && request_->time != nullptr && request_->time->PonderHit();
    NodeCount = 0;
    if (spent) Stop();
}

Move Worker::SearchReply(const SearchRequest& request, int depth) {
    request_ = &request;
    pos = request.position;
    Pondering = 0;
    SearchState = SearchRunning;
    const int savedDepth = NominalDepth;
    NominalDepth = depth;
    NullMoveAtPly[stack.Ply] = 1;
    Search<Side::Opp>(-Infinity, Infinity, 0);
    NullMoveAtPly[stack.Ply] = 0;
    NominalDepth = savedDepth;
    request_ = nullptr;
    return PVTable[stack.Ply + 1][0];
}

SearchResult Worker::Think(const SearchRequest& request) {
    request_ = &request;
    pos = request.position;
    Pondering = request.pondering ? 1 : 0;
    MaxIterationDepth = request.maxDepth;
    lastDepth_ = 0;
    lastScore_ = 0;
    if (request.time != nullptr) request.time->Start();
    Iterate(PrepareRoot());

    SearchResult result;
    result.best = ChosenMove;
    result.score = lastScore_;
    result.depth = lastDepth_;
    result.nodes = NodeCount;
    result.state = SearchState;
    result.pondering = Pondering != 0;
    if (lastDepth_ > 0) {
        for (int k = 0; k < PVColumns && PVTable[RootPly][k].from != 0; ++k)
            result.line.push_back(PVTable[RootPly][k]);
        if (result.line.size() > 1 && result.line[0] == result.best) result.reply = result.line[1];
    }
    request_ = nullptr;
    return result;
}

void Worker::Iterate(int last) {
    TimePolicy* const time = request_->time;
    SearchControl* const control = request_->control;
    BookState* const book = request_->book;

    // Step 6: only move. It takes no time, so the time policy may credit it.
    if (Pondering == 0 && last == RootFirst) {
        if (time != nullptr) time->OnlyMovePlayed();
        ChosenMove = Move{stack.MoveFrom[RootFirst], stack.MoveTo[RootFirst]};
        return;
    }

    // Step 7: the root list's nodes do not count.
    NodeCount = 0;

    // Step 8: book. The credit is given even when the book move is not legal.
    if (Pondering == 0 && book != nullptr && book->BookLife != 0 &&
        book->Probe(pos, ChosenMove) == 1) {
        if (time != nullptr) time->BookMovePlayed();
        for (int i = RootFirst; i <= last; ++i)
            if (Move{stack.MoveFrom[i], stack.MoveTo[i]} == ChosenMove) return;
    }

    // Step 9: the clock starts again for the iterations.
    if (time != nullptr) time->Start();

    // Step 10: iterations.
    int low = -Infinity, high = Infinity;
    for (int j = FirstIteration;; ++j) {
        if (Pondering == 1 && j > PonderIterationLimit) {
            if (control != nullptr) control->ReportPonderLimit(*this);
            return;
        }
        // A helper leaves out some iterations, never the first two nor the
        // last one it may start.
        if (j > FirstIteration + 1 && j < std::min(MaxIterationDepth, LastIteration) &&
            SkipsIteration(j))
            continue;
        NominalDepth = j;
        PVRowLimit = j + 1;
        ClearPVForIteration();
        stack.OwnMoveIndex = last;

        const int score = j == FirstIteration ? RootSearchStatic(-Infinity) : RootSearch(low, high);

        // The time rule, skipped after a score that fell out of the bottom
        // of its window.
        if (j > FirstIteration && Pondering == 0 && SearchState == SearchRunning && score > low) {
            if (time != nullptr && time->EndAfterIteration()) {
                Stop();
                TakeBestSoFar();
                return;
            }
        }

        stack.Ply = RootPly;

        // Interrupted iteration: nothing is reported for it.
        if (SearchState != SearchRunning) {
            if (Pondering == 0 && j > FirstIteration + 1 && time != nullptr) time->Interrupted();
            TakeBestSoFar();
            return;
        }

        SeedKillers(PVRowLimit);
        lastDepth_ = j - 1;
        lastScore_ = score;
        if (control != nullptr) control->ReportIteration(*this, j - 1, score);
        low = score - AspirationHalfWidth;
        high = score + AspirationHalfWidth;
        ChosenMove = PVTable[RootPly][0];
        if (Pondering == 0 && std::abs(score) > MateScoreThreshold) return;
        if (j + 1 > std::min(MaxIterationDepth, LastIteration)) return;
        if (control != nullptr && !control->StartNextIteration(*this)) return;
    }
}

}  // namespace tess
