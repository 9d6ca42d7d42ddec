// What a front end asks of the engine and what it gets back, in standard
// chess: positions are the full-rules board, a move is a from square, a to
// square, a promotion piece and a castling flag (castling as the king and
// its rook), a game is where it began plus its moves, and a score is
// centipawns or moves to a mate, as the protocols print it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "search/control.hpp"
#include "search/limits.hpp"
#include "strong/keys.hpp"
#include "strong/move.hpp"
#include "strong/position.hpp"

namespace tess {

class BookState;

// A game: the position it began in and the moves played since, with the
// keys of every position on the way, so that a search of its current
// position sees the game's repetitions.
class ChessGame {
  public:
    // The standard start position, no moves.
    ChessGame() { Reset(strong::Board()); }

    // A game that begins in start.
    void Reset(const strong::Board& start);
    // Sets up a game that begins in the position of fen; "" on success, else
    // what is wrong, and the game as it was.
    std::string SetUp(const std::string& fen);
    // A game whose current position is current, reached through positions
    // whose keys are earlier (oldest first) but whose moves are not known.
    void ResetWithHistory(const std::vector<strong::Key>& earlier, const strong::Board& current);
    // Plays m, a legal move of the current position.
    void Play(strong::Move m);
    // Takes back up to count moves; false (and nothing taken back) when
    // fewer were played.
    bool TakeBack(int count);

    const strong::Board& Start() const { return start_; }
    const strong::Board& Current() const { return current_; }
    const std::vector<strong::Move>& Moves() const { return moves_; }
    // The keys of the positions before the current one, oldest first, as
    // far back as a repetition can reach (the last capture or pawn move).
    std::vector<strong::Key> EarlierKeys() const;
    // How often the current position stood before (the repetition rule).
    int Repetitions() const;

  private:
    strong::Board start_;
    strong::Board current_;
    std::vector<strong::Move> moves_;
    // The keys of the positions before current_, oldest first (the known
    // history of ResetWithHistory first).
    std::vector<strong::Key> keys_;
    std::vector<strong::Key> history_;
};

// A score as the protocols show it: centipawns, or moves to the mate
// (positive when the side to move at the root mates, negative when it is
// mated, 0 when it is mated at the root).
struct EngineScore {
    bool mate = false;
    int value = 0;
    bool operator==(const EngineScore&) const = default;
};

// One of an iteration's lines: its score from the side to move and its
// moves from the root.
struct EngineLine {
    EngineScore score;
    bool lowerBound = false;
    std::vector<strong::Move> moves;
};

// What a search tells its front end while it runs.
struct EngineReport {
    enum class Kind {
        // A completed iteration: one report per line, best first.
        Iteration,
        // The iteration cut short whose best move is played, when that move
        // is not the first of the last line reported; once, as it ends.
        CutIteration,
        // A root move of an iteration after the first is about to be searched.
        CurrentMove,
        // A search on the opponent's time reached its last iteration.
        PonderLimit,
        // Something the user should know about this search (text), such as
        // the other search answering a request the chosen one cannot take.
        Notice,
    };
    Kind kind = Kind::Iteration;
    int depth = 0;
    int seldepth = 0;
    // The line's place among the iteration's lines (from 1), and how many
    // lines are shown (numbered when two or more).
    int line = 1;
    int lines = 1;
    EngineScore score;
    bool lowerBound = false;
    // Nodes of every thread and milliseconds, since the search began (or
    // since the ponder hit).
    std::int64_t nodes = 0;
    std::int64_t ms = 0;
    // The table's fill, per mille.
    int hashfull = 0;
    // The line from the root (CurrentMove: the move alone).
    std::vector<strong::Move> moves;
    // CurrentMove: its place in the root list (from 1).
    int moveNumber = 0;
    // Notice: what to tell.
    std::string text;
};

// The front end's side of a running search: its input, read while the
// search runs (it may call the engine's Stop and PonderHit), and the
// reports.
class EngineControl {
  public:
    virtual ~EngineControl() = default;
    virtual void Poll() {}
    virtual void Report(const EngineReport&) {}
};

struct EngineRequest {
    // The game whose current position is searched (required).
    const ChessGame* game = nullptr;
    // The deepest iteration (1 .. MaxSearchDepth).
    int depth = MaxSearchDepth;
    // Nodes after which the engine's own search stops (0: no limit).
    std::int64_t nodes = 0;
    SearchMode mode = SearchMode::Move;
    // The clock rules, the input and reports, the book (nullptr: none).
    TimePolicy* time = nullptr;
    EngineControl* control = nullptr;
    BookState* book = nullptr;
    // The root moves allowed, each legal in the current position (empty:
    // every legal move).
    std::vector<strong::Move> rootMoves;
};

struct EngineResult {
    // The move chosen (none when the position has no legal move) and the
    // reply expected to it (none when not known).
    strong::Move best;
    strong::Move reply;
    // The last completed iteration's depth (0: none, as after a book move
    // or an only move) and score; its line (or that of an iteration cut
    // short that found the move played).
    int depth = 0;
    EngineScore score;
    std::vector<strong::Move> line;
    // With more than one line an iteration: the last completed iteration's
    // lines, best first.
    std::vector<EngineLine> lines;
    std::int64_t nodes = 0;
    // Told to stop rather than ending on its own.
    bool stopped = false;
    // A search on the opponent's time became the engine's own.
    bool ponderHit = false;
};

}  // namespace tess
