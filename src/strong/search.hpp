// The strong search: iterative deepening of a principal variation search
// with aspiration windows over its own board, evaluation and table, on one
// or more threads (Lazy SMP: every thread searches the same root and they
// share what they find through the table).
//
// The search knows nothing of clocks or front ends. Its caller gives it the
// limits and a SearchHooks: the main thread polls the hooks every few
// thousand nodes, or sooner when they ask (true ends the search), and hands
// them each completed iteration, whose verdict says whether another may
// begin.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "search/control.hpp"
#include "strong/hashtable.hpp"
#include "strong/keys.hpp"
#include "strong/move.hpp"
#include "strong/nnue.hpp"
#include "strong/position.hpp"

namespace tess::strong {

// The deepest ply the search reaches from its root.
constexpr int MaxPly = 128;
// The deepest iteration.
constexpr int MaxIterations = 100;
// Scores: a mate found p plies from the root is MateValue - p (for the side
// to move at the root; its negative when that side is mated). Scores
// beyond MateBound in size are mates.
constexpr int MateValue = 30000;
constexpr int MateBound = MateValue - MaxPly;
constexpr int InfiniteValue = 31000;

// One of an iteration's lines: its score, what kind of score (a bound when
// the iteration ended in the middle of a re-search), and its moves.
struct ScoredLine {
    int score = 0;
    Bound bound = ExactBound;
    std::vector<Move> moves;
};

// A completed iteration as the main thread ends it.
struct IterationInfo {
    int depth = 0;
    // The deepest ply any thread reached.
    int seldepth = 0;
    // Best first; as many as asked for (fewer when the root has fewer moves).
    std::vector<ScoredLine> lines;
    // The first line's score fell below its aspiration window on the way.
    bool failedLow = false;
};

class SearchHooks {
  public:
    virtual ~SearchHooks() = default;
    // Asked by the main thread every few thousand nodes: true stops the
    // search.
    virtual bool Poll() { return false; }
    // Nodes the main thread searches before its next poll, at most usual:
    // fewer when a node limit is near, so that the search stops on it.
    virtual int NodesBeforePoll(int usual) { return usual; }
    // A completed iteration: whether another may begin.
    virtual IterationVerdict Iteration(const IterationInfo&) { return IterationVerdict::Continue; }
    // A root move (numbered from 1) about to be searched in an iteration.
    virtual void CurrentMove(int /*depth*/, Move /*move*/, int /*number*/) {}
};

struct SearchLimits {
    // The deepest iteration (1 .. MaxIterations).
    int depth = MaxIterations;
    // Lines searched in each iteration.
    int multiPV = 1;
    // The root moves allowed (empty: every legal move).
    std::vector<Move> rootMoves;
    // The keys of the game's positions before the root, oldest first: a
    // position of the search that repeats one of them is a draw.
    std::vector<Key> earlier;
    // Nodes of every thread at which the helpers end the search (0: no
    // limit); the main thread's hooks keep their own limit.
    std::int64_t nodes = 0;
};

// What a search ends with.
struct SearchOutcome {
    // The move to play (none when the root has no legal move) and the
    // expected reply (none when not known).
    Move best;
    Move reply;
    // The last completed iteration: its depth (0: none), its lines.
    int depth = 0;
    std::vector<ScoredLine> lines;
    // An iteration cut short after a new best move had been found: its
    // depth (0: none) and that move's line, which is the one played.
    int cutDepth = 0;
    ScoredLine cutLine;
    // Told to stop (by the hooks or Stop) rather than ending on its own.
    bool stopped = false;
};

// The static evaluation the search uses: the network, or the hand-written
// evaluation (eval.hpp).
enum class EvaluationKind { Network, Hand };

class SearchThread;

class Searcher {
  public:
    Searcher();
    ~Searcher();
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // Searches board (the root) on the calling thread and the helpers.
    SearchOutcome Run(const Board& board, const SearchLimits& limits, SearchHooks& hooks);
    // Ends the running search as soon as each thread next looks (any thread).
    void Stop() { stop_.store(true, std::memory_order_relaxed); }
    bool Stopping() const { return stop_.load(std::memory_order_relaxed); }
    // Nodes of every thread in the running or last search.
    std::int64_t Nodes() const;

    // count threads in all, at least one; returns the count made. Only
    // between searches.
    int SetThreads(int count);
    int Threads() const;
    // The table of the largest power-of-two size within megabytes MiB;
    // false, and the table as it was, when the memory cannot be had.
    bool SetHashMegabytes(std::size_t megabytes) { return table_.Resize(megabytes); }
    std::size_t HashMegabytes() const { return table_.Megabytes(); }
    int HashFull() const { return table_.HashFull(); }
    void ClearHash() { table_.Clear(); }
    // An empty table and fresh move-ordering statistics.
    void Clear();
    // The evaluation searches use, and the network when it is the network
    // (null: the built-in one). Only between searches.
    void SetEvaluation(EvaluationKind kind, std::shared_ptr<const nnue::Network> network);
    EvaluationKind Evaluation() const { return evaluation_; }

  private:
    class Helper;
    friend class SearchThread;

    // Nodes a thread searches before it next looks at the node limit (at
    // most usual), claimed from the nodes no thread has claimed yet, so that
    // the threads' claims together never pass the limit; stops the search
    // once every thread's nodes together reach it. 0: nothing is left for
    // a helper to claim.
    int ClaimNodes(int usual, bool main);

    HashTable table_;
    std::atomic<bool> stop_{false};
    // The running search's limits.nodes, and the part of it no thread has
    // claimed to search before its next look.
    std::int64_t nodeLimit_ = 0;
    std::atomic<std::int64_t> unclaimed_{0};
    // Helpers still in the running search.
    std::atomic<int> searchingHelpers_{0};
    EvaluationKind evaluation_ = EvaluationKind::Hand;
    std::shared_ptr<const nnue::Network> network_ = nnue::BuiltInNetwork();
    // Lines each iteration searches.
    int multiPV_ = 1;
    std::unique_ptr<SearchThread> main_;
    std::vector<std::unique_ptr<Helper>> helpers_;
};

}  // namespace tess::strong
