// The engine every front end talks to: it owns the transposition table, the
// search threads and their workers, and the settings a front end may change
// (table size, threads, lines, strength level, the search algorithm).
//
// A protocol front end builds an EngineRequest in standard chess (the game
// as its start and moves on the full-rules board, the limits, its clock as
// a TimePolicy, its input and report sink as an EngineControl) and calls
// Go, which runs on the calling thread and returns the result. While it
// runs, the search calls the control's Poll, where the front end reads its
// input and may call Stop or PonderHit, and hands every report to the
// control's Report as a value. The classic search is reached through an
// adapter inside the engine that sets the game up on its own board; the
// console game, which keeps that board, has a door of its own (Search) in
// its forms. Nothing of the searches' inside is visible here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/board.hpp"
#include "board/position.hpp"
#include "engine/level.hpp"
#include "engine/request.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/strength.hpp"
#include "search/ttable.hpp"

namespace tess::strong::nnue {
struct Network;
}

namespace tess {

// Transposition table sizes a front end may ask for, in MiB.
constexpr std::int64_t DefaultHashMegabytes = 8;
constexpr std::int64_t MinHashMegabytes = 1;
constexpr std::int64_t MaxHashMegabytes = 65536;

// Search threads a front end may ask for.
constexpr int MinSearchThreads = 1;
constexpr int MaxSearchThreads = 256;

// Lines a search may show at once (MultiPV).
constexpr int MinSearchLines = 1;
constexpr int MaxSearchLines = 64;

// The searches the engine can run: the designed one, and the stronger one
// of its own board and evaluation.
enum class SearchAlgorithmKind { Classic, Strong };

// The strong search's static evaluation: its network, or the hand-written
// evaluation it was trained from (the tuner's, kept for comparison).
enum class EvaluationKind { Network, Hand };
// The evaluation the strong search starts with.
constexpr EvaluationKind DefaultEvaluation = EvaluationKind::Network;

// One search algorithm behind the engine: its threads and workers, on the
// engine's table.
class SearchAlgorithm {
  public:
    virtual ~SearchAlgorithm() = default;
    virtual SearchResult Think(const SearchRequest& request) = 0;
    // Think, the game's earlier positions before request.position being
    // those whose strong board keys are earlier (oldest first), for a
    // search that finds repetitions by keys.
    virtual SearchResult ThinkInGame(const SearchRequest& request,
                                     const std::vector<strong::Key>& /*earlier*/) {
        return Think(request);
    }
    virtual void Stop() = 0;
    // True when the search is to stop (the move's time was spent thinking
    // ahead).
    virtual bool PonderHit() = 0;
    virtual bool Stopping() const = 0;
    virtual bool OnOpponentsTime() const = 0;
    virtual std::int64_t Nodes() const = 0;
    virtual int SetThreads(int count) = 0;
    virtual int Threads() const = 0;
    virtual void Clear() = 0;
    virtual void MovePlayed() = 0;
    virtual Move GuessReply(const SearchRequest& request, Move candidate, int depth) = 0;
    virtual std::vector<Move> RootMoves(const Position& position) = 0;

    // An algorithm with a table of its own (not the engine's) answers for
    // it here.
    virtual bool OwnsTable() const { return false; }
    virtual bool ResizeTable(std::int64_t /*megabytes*/) { return false; }
    virtual std::int64_t TableMegabytes() const { return 0; }
    virtual int TableFull() const { return 0; }
    virtual void ClearTable() {}
    // The static evaluation, and the network when it is the network.
    virtual void SetEvaluation(EvaluationKind /*kind*/,
                               std::shared_ptr<const strong::nnue::Network> /*network*/) {}
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine's decision for the current position of request.game, in
    // standard chess, searched on the calling thread: by the chosen search,
    // or below full strength by the search of the level's rating, held back
    // as the level says (analysis is never held back). A request the classic search cannot take (an
    // under-promotion in the game or among the root moves, a Chess960
    // position, more legal moves than its lists hold, a position its board
    // cannot set up) goes to the strong search, and a Notice report says so.
    // Every search reports a score: an only move played at once the
    // iterations of a short search of it.
    EngineResult Go(const EngineRequest& request);

    // The console game's door, in the designed board's forms: the engine's
    // decision for request.position, searched on the calling thread. The
    // engine fills in the lines to search and, below full strength, plays
    // the level's search, limited to the level, and may play another of its
    // lines (never in analysis). game, when given, is the console's game replayed on the
    // strong board: the strong search then sees its repetitions.
    SearchResult Search(const SearchRequest& request, const ChessGame* game = nullptr);
    // Ends the running search as soon as it next looks (any thread).
    void Stop();
    // The search on the opponent's time becomes the engine's own; true when
    // it is to stop at once (its time was already spent). Nothing for any
    // other search.
    bool PonderHit();
    // The running search has been told to stop (or met its limits).
    bool Stopping() const;
    // The running search is on the opponent's time (pondering or analysing,
    // no ponder hit yet).
    bool OnOpponentsTime() const;
    // Nodes of the running (or last) search, every thread's.
    std::int64_t Nodes() const;

    // An empty table and fresh workers, as at the start of a game.
    void NewGame();
    // The table emptied, the workers as they are.
    void ClearHash();
    // A table of the largest power-of-two size within megabytes MiB
    // (clamped to MinHashMegabytes .. MaxHashMegabytes); false, and the
    // table as it was, when the memory cannot be had. The same size keeps
    // the table and what it holds.
    bool SetHashMegabytes(std::int64_t megabytes);
    std::int64_t HashMegabytes() const;
    // The table's fill, per mille.
    int HashFull() const;
    // count threads in all (clamped to MinSearchThreads ..
    // MaxSearchThreads); returns the count made, fewer when the system gives
    // no more. Only between searches.
    int SetThreads(int count);
    int Threads() const { return algorithm_->Threads(); }
    // Lines searched and shown in each iteration (clamped to MinSearchLines
    // .. MaxSearchLines).
    void SetLines(int lines);
    int Lines() const { return lines_; }
    // The strength the engine plays at (full strength by default).
    void SetLevel(const PlayingLevel& level) { level_ = level; }
    const PlayingLevel& Level() const { return level_; }
    // Seeds the levels' choices among their lines: the same seed, position
    // and search give the same moves (the seed is random until set).
    void SeedLevel(std::uint32_t seed) { levelRandom_.seed(seed); }
    SearchAlgorithmKind Algorithm() const { return kind_; }
    // Chooses the search (asked during a search, from its input, the change
    // waits for the search to end). The table of the search
    // left is given back, emptied, and the one chosen has the size asked
    // for; threads and lines stay. A strength level below full strength
    // plays the search of its rating, whichever is chosen.
    void SetAlgorithm(SearchAlgorithmKind kind);
    // The strong search's evaluation (asked during a search, the change
    // waits for its end).
    void SetEvaluation(EvaluationKind kind);
    EvaluationKind Evaluation() const { return evaluation_; }
    // The strong search's network from the file at path, or the built-in
    // one for an empty path or BuiltInNetworkName: "" on success, else what
    // is wrong with the file (the network in use then stays). Refused
    // during a search.
    std::string LoadNetwork(const std::string& path);
    // The built-in network's name as EvalFile shows it, and the file loaded
    // last (BuiltInNetworkName when none).
    static constexpr const char* BuiltInNetworkName = "<built-in>";
    const std::string& NetworkName() const { return networkName_; }
    // The strong search's static evaluation of board as it would search it
    // (with the network in use, or the hand-written evaluation), in
    // centipawns for the side to move.
    int StaticEvaluation(const strong::Board& board) const;

    // The console game's steps around its searches:
    //   MovePlayed after each move of the game (the move-ordering history
    //   ages);
    //   GuessReply: the opponent's reply the engine expects in
    //   request.position, which is candidate when that is still a move the
    //   search would try, else the best by a search of depth plies.
    void MovePlayed();
    Move GuessReply(const SearchRequest& request, Move candidate, int depth);
    // The legal moves of position in the order the search tries them first.
    std::vector<Move> RootMoves(const Position& position);

  private:
    // The search of request by the classic search or the strong one, as
    // Go chooses.
    EngineResult Choose(const EngineRequest& request);
    // The classic search of request into result; false, and no search, when
    // it cannot take the request (the reason is then in why).
    bool ClassicGo(const EngineRequest& request, EngineResult& result, std::string& why);
    // The strong search, made on first use.
    SearchAlgorithm& Strong();
    // The strong search for a strong level, its table of the size asked for.
    SearchAlgorithm& StrongAtLevel();

    // Tests reach the search's inside through this one door.
    friend struct EngineTestAccess;

    // The search of a request: the chosen one, or the classic one for a
    // move at one of its levels.
    SearchAlgorithm& SearchFor(bool atLevel);
    // The level's search plays the request (a move below full strength).
    bool AtLevel(SearchMode mode) const {
        return !level_.Full() && mode != SearchMode::Analysis;
    }

    TranspositionTable table_;
    SearchAlgorithmKind kind_ = SearchAlgorithmKind::Classic;
    // A search is running; a change of search asked meanwhile waits.
    bool busy_ = false;
    bool kindPending_ = false;
    bool evaluationPending_ = false;
    SearchAlgorithmKind pendingKind_ = SearchAlgorithmKind::Classic;
    // Takes up a change of search or of evaluation that waited.
    void TakePendingAlgorithm();
    // The classic search always exists (levels play it); the strong one
    // once chosen. algorithm_ is the chosen one.
    std::unique_ptr<SearchAlgorithm> classic_;
    std::unique_ptr<SearchAlgorithm> strong_;
    SearchAlgorithm* algorithm_ = nullptr;
    // The search running or run last.
    SearchAlgorithm* running_ = nullptr;
    // The table size asked for last, in MiB.
    std::int64_t hashMegabytes_ = DefaultHashMegabytes;
    int lines_ = 1;
    EvaluationKind evaluation_ = DefaultEvaluation;
    // The network loaded (null: the built-in one) and its file's name.
    std::shared_ptr<const strong::nnue::Network> network_;
    std::string networkName_ = BuiltInNetworkName;
    PlayingLevel level_;
    // The level's choices among its lines.
    std::mt19937 levelRandom_{std::random_device{}()};
};

}  // namespace tess
