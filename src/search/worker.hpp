// A search worker: everything one search changes while it runs.
//
// The search is not negamax: every score is from the engine's side; engine
// nodes maximise, opponent nodes minimise. The root is ply 1 and always an
// engine node. A worker owns its working position, move stack, evaluation
// state, per-ply arrays, principal variation and killers; the history table
// (in the move stack) and the killers carry over from one search to the
// next, as a game's searches expect. The transposition table is shared: any
// number of workers may use one table at once.
//
// The engine calls Think with a request and hands back the result; while
// Think runs, another thread may call Stop, and the front end's control
// (from inside Poll, through the engine) may call Stop or PonderHit. What
// the search has to tell goes out as SearchReport values.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "board/movegen.hpp"
#include "board/position.hpp"
#include "board/side.hpp"
#include "eval/evaluate.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/ttable.hpp"

namespace tess {

class Worker {
  public:
    explicit Worker(TranspositionTable& table) : table(&table) {}
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The engine's decision for request.position.
    SearchResult Think(const SearchRequest& request);
    // Ends the running search as soon as it next looks (any thread).
    void Stop() { SearchState.store(SearchStop, std::memory_order_relaxed); }
    // The search on the opponent's time becomes the engine's own search:
    // the node count starts again, and the time policy may end the search
    // at once when thinking ahead took longer than the whole move may.
    // Nothing for any other search. True when the search is to stop.
    bool PonderHit();
    // Told to stop (or stopped by its limits) and not yet started again.
    bool Stopping() const { return SearchState != SearchRunning; }
    // The running search is on the opponent's time (no ponder hit yet).
    bool OnOpponentsTime() const { return Pondering != 0; }
    // Nodes of this search: this worker's, and while it leads a threaded
    // search, its helpers' too (since the start or the ponder hit).
    std::int64_t AllNodes() const;
    // The helpers this worker leads (nullptr: none).
    void LeadTeam(const class SearchThreads* team) { team_ = team; }
    // Per-ply arrays, PV and killers empty, counters 0; the history stays.
    void ResetSearchState();
    // Everything back to a fresh worker's state (the history too).
    void Clear();

    // The first steps of Think: clears the counters, prepares the root
    // position (piece values, lists, keys, endgame flag) and builds the
    // sorted legal root moves in slots 128 .. the returned last slot (127
    // when there is none). Think calls it; the tool and tests call it to see
    // the root list.
    int PrepareRoot();
    // KillerMove[k+1] = PVTable[1][k] for k = 0 .. count-1.
    void SeedKillers(int count);
    // The opponent's best reply in request.position as a search of depth
    // plies finds it from the current Ply, with the engine's clock running
    // (the console's guess at the user's reply).
    Move SearchReply(const SearchRequest& request, int depth);
    // The console's guess at the user's reply in request.position: candidate
    // while it is a move the search would still try here, else the best by
    // SearchReply (after emptying the table when that finds none).
    Move GuessReply(const SearchRequest& request, Move candidate, int depth);
    // The legal moves of position in the order the search tries them first.
    std::vector<Move> RootMoves(const Position& position);

    // Ordinary (non-castling) moves inside the search: board, list entry
    // and both keys updated in place. Each returns the material balance
    // after the move.
    int MakeOwnMove(int from, int to, int material, MoveUndo& undo);
    int MakeOppMove(int from, int to, int material, MoveUndo& undo);
    // Restore board, list entry and both keys as they were before the move.
    void UnmakeOwnMove(const MoveUndo& undo);
    void UnmakeOppMove(const MoveUndo& undo);
    // An engine castling move (129-132) inside the search: the board through
    // the castling helpers, the keys recomputed; material does not change.
    void MakeCastleMove(int code, MoveUndo& undo);
    void UnmakeCastleMove(const MoveUndo& undo);
    // 1 when the piece on from generates (from, to) at the current node:
    // any of its moves before the horizon (Ply < NominalDepth), only its
    // captures and promotion pushes at it. Rewrites the ply's list.
    int IsOwnSearchMove(int from, int to);
    int IsOppSearchMove(int from, int to);
    // Slot of the best move not yet picked among Ply*128 .. last; marks it used.
    int PickBestMove(int last);
    // Row Ply of PVTable becomes the move followed by row Ply + 1.
    void UpdatePV(int from, int to);
    // Killer at Ply, plus the history bonus for a non-castling move.
    void CreditQuietMove(int from, int to);
    // Divides the history entries of the playing squares by 8.
    void AgeHistory();
    // The positional evaluation of the board with the live keys.
    int EvaluateHere();

    // The node searches (alphabeta.cpp, quiesce.cpp).
    template <Side S>
    int Search(int alpha, int beta, int material);
    template <Side S>
    int Quiesce(int alpha, int beta, int material);
    template <Side S>
    int Exchange(int alpha, int beta, int balance, int square);
    template <Side S>
    int ProbeNode(int alpha, int beta);
    // The root searches (root.cpp): the first iteration's static pass, and
    // the later iterations with aspiration window and widening.
    int RootSearchStatic(int alpha);
    int RootSearch(int alpha, int beta);
    // Quicksort of slots first..last by MoveScore, highest first (not stable).
    void SortMoves(int first, int last);
    // Moves the slot holding KillerMove[1] to slot 128 with score 1000.
    void BestMoveToFront(int last);
    // Called where the engine's quiet moves are generated: the node limit,
    // the time policy and the front end's control.
    void Poll();
    // The request Poll and PonderHit consult; Think sets it for the length
    // of a search. A front end's tests set it to poll outside a search.
    void UseRequest(const SearchRequest* request) { request_ = request; }
    // Remaining depth of the current node.
    int RemainingDepth() const { return NominalDepth - stack.Ply; }
    // A helper of a threaded search: its place among the helpers (from 1;
    // 0 for a worker that decides), which iterations it leaves out, and the
    // flag that ends its search. A helper's Poll looks only at that flag and
    // publishes its node count; it never calls the front end.
    void MakeHelper(int index, const std::atomic<bool>& stop) {
        helperIndex_ = index;
        sharedStop_ = &stop;
    }

  private:
    // The search's own code reads and writes the state below; tests reach
    // it through WorkerTestAccess (tests/unit/worker_access.hpp).
    template <Side>
    friend struct SearchSide;
    template <Side S>
    friend int ProbeTable(Worker& w, std::uint64_t key, int& score, int& from, int& to);
    template <Side S>
    friend void StoreTable(Worker& w, std::uint64_t key, int from, int to, int mine, int theirs,
                           int score);
    template <Side S>
    friend void RemoveFromTable(Worker& w, std::uint64_t key);
    template <Side S>
    friend void PrefetchTable(Worker& w, std::uint64_t key);
    friend class SearchThreads;
    friend struct WorkerTestAccess;

    // The working position, its move stack and the evaluation's state.
    Position pos;
    MoveStack stack;
    EvalState evals;
    TranspositionTable* table;

    // The ply at which the full-width search stops; rem = NominalDepth - Ply.
    int NominalDepth = 0;
    // Iteration depth + 1; bounds the copying in UpdatePV.
    int PVRowLimit = 0;
    // Nodes entered since the start of the search (or the ponder hit).
    std::int64_t NodeCount = 0;
    // 1 when the side to move at that ply was found in check on entry.
    std::array<int, MaxPly> InCheckAtPly{};
    // 1 while the node at that ply searches its null-move reply.
    std::array<int, MaxPly> NullMoveAtPly{};
    // HashKey on entry to the node at each ply.
    std::array<std::uint64_t, MaxPly> PathKeys{};
    // Best line from each ply: column 0 is the move at that ply; ends at from 0.
    std::array<std::array<Move, PVColumns>, MaxPly> PVTable{};
    // Last quiet move that raised a node's score, per ply.
    std::array<Move, MaxPly> KillerMove{};
    // Root material balance per root slot, beside MoveFrom/MoveTo/MoveScore.
    std::array<int, MoveStackSize> MoveMaterial{};
    // Deepest ply a node of the current iteration was entered at.
    int SelDepthPly = 0;
    // With a request's multiPV above 1: the lines of the last completed
    // iteration, best first (PV row 1 then holds the first).
    std::vector<RootLine> Lines;

    // SearchRunning or SearchStop.
    std::atomic<int> SearchState{SearchRunning};
    // NodeCount as a helper last published it (read from any thread).
    std::atomic<std::int64_t> PublishedNodes{0};
    // 1 while the engine searches on the opponent's time.
    int Pondering = 0;
    // Last iteration depth Think may start.
    int MaxIterationDepth = LastIteration;
    // The search's answer (from 0: no move found).
    Move ChosenMove{};

    template <Side S>
    int MakeMove(int from, int to, int material, MoveUndo& undo);
    template <Side S>
    void UnmakeMove(const MoveUndo& undo);
    template <Side S>
    bool NullMoveAllowedInEndgame(int rem);
    template <Side S>
    bool LosesExchange(const MoveUndo& undo);
    bool RepeatsOnLine(int p) const;
    void SwapSlots(int a, int b);
    int MakeRootMove(int i, MoveUndo& undo);
    // The request's node limit is reached (never on the opponent's time).
    bool NodeLimitReached() const;
    // Counts a node entered. A node limit stops the search on the node that
    // reaches it, not at the next poll.
    void CountNode() {
        if (++NodeCount >= nodeCheckAt_) CheckNodeLimit();
    }
    // Stops the search at its node limit (a helper: once the search it
    // helps has ended), else sets the next count to look again.
    void CheckNodeLimit();
    // The node count at which the node limit is next looked at (never, when
    // there is none or the search is on the opponent's time).
    std::int64_t NextNodeCheck() const;
    // A report of the given kind with the counters of this moment filled in.
    SearchReport ReportNow(SearchReport::Kind kind, int depth) const;
    void Report(const SearchReport& report) const;
    // Reports a completed iteration: its line, or each of its lines.
    void ReportIteration(int depth, int score);
    void UnmakeRootMove(const MoveUndo& undo);
    void CreditRootMove(const MoveUndo& undo);
    bool NextToOppKing(int square) const;
    int BuildRootList(int rootMaterial);
    void ClearPVForIteration();
    void TakeBestSoFar();
    bool RootMoveAllowed(Move m) const;
    void Iterate(int last);
    int SearchMoreLines(int iteration, int firstScore, int last);
    void ExtendLineFromTable(RootLine& line);
    int SetRootMoveAside(Move m, int last);
    void BringRootMoveTo(Move m, int slot, int last);

    // The request of the running search.
    const SearchRequest* request_ = nullptr;
    // Depth and score of the last reported iteration.
    int lastDepth_ = 0;
    int lastScore_ = 0;
    // The root's best score so far in the running iteration, and whether it
    // is only a lower bound; the depth of an iteration cut short with a best
    // move (0: none).
    int rootScoreSoFar_ = 0;
    bool rootScoreIsBound_ = false;
    int cutDepth_ = 0;
    // The first move of the last line reported and the reply after it.
    Move lastReported_{};
    Move lastReportedReply_{};
    // A ponder hit came during the running search.
    bool ponderHit_ = false;
    // When the search (or the ponder hit) began, in SteadyMilliseconds.
    std::int32_t startMs_ = 0;
    // The helpers led, and their nodes before the ponder hit (not counted).
    const SearchThreads* team_ = nullptr;
    std::int64_t helperNodesBefore_ = 0;
    // CountNode's next look at the node limit.
    std::int64_t nodeCheckAt_ = NoNodeCheck;
    // The node limit stopped the search: the nodes still open return at
    // once rather than finish their captures, so the count stays at the
    // limit. (A stop by the clock or the front end unwinds as it always
    // has.)
    bool stoppedByNodes_ = false;
    static constexpr std::int64_t NoNodeCheck = std::numeric_limits<std::int64_t>::max();
    // Under a node limit a helper publishes its count and looks for the
    // end every this many nodes (its polls may lie thousands apart).
    static constexpr std::int64_t HelperNodeCheckInterval = 64;
    // MakeHelper's index and stop flag (0 and nullptr: the deciding worker).
    int helperIndex_ = 0;
    const std::atomic<bool>* sharedStop_ = nullptr;
    // True when a helper leaves out the iteration of NominalDepth j.
    bool SkipsIteration(int j) const;
};

}  // namespace tess
