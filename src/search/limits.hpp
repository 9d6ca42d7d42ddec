// What a search is asked, what it reports while it runs and what it answers:
// the request (position, game history, limits, time policy, allowed root
// moves), the reports handed to the front end, and the result.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.hpp"
#include "board/history.hpp"
#include "board/position.hpp"

namespace tess {

// 0 the search runs, 1 it has been told to stop.
enum SearchStateValue : int { SearchRunning = 0, SearchStop = 1 };

// The last iteration depth of a search (NominalDepth of its last iteration).
constexpr int LastIteration = 50;
// The deepest search a caller may ask for, in plies as the user counts them
// (the iteration of NominalDepth d is shown as depth d - 1).
constexpr int MaxSearchDepth = LastIteration - 1;

// What a search is for.
//   Move: the engine's own move, under the time policy, with the book and
//     the shortcut for an only move.
//   Ponder: thinking on the opponent's time about the reply it expects: no
//     time rule, book or only-move shortcut until a ponder hit makes it the
//     engine's own search.
//   Analysis: the same rules as pondering, but no ponder hit ever comes; the
//     search ends at its depth or when told.
enum class SearchMode { Move, Ponder, Analysis };

class TimePolicy;
class SearchControl;
class BookState;

struct SearchRequest {
    // The position; the engine plays pos.EngineColor, the side to move.
    Position position;
    // The game's earlier positions with the opponent to move (nullptr: none);
    // a root move that repeats one of them scores as a draw.
    const GameHistory* history = nullptr;
    // The game's positions up to and including position, oldest first, each
    // with its side to move as the engine (nullptr: none). The strong search
    // finds the game's repetitions among them.
    const std::vector<Position>* game = nullptr;
    // The deepest iteration, as the user counts depth (1 .. MaxSearchDepth).
    int depth = MaxSearchDepth;
    // Nodes of every thread after which the engine's own search stops and
    // starts no further iteration (0: no limit).
    std::int64_t nodes = 0;
    // The search stops on the node that reaches the limit (a front end's
    // limit); false: at its next poll, as a strength level's budget was
    // calibrated.
    bool exactNodes = true;
    SearchMode mode = SearchMode::Move;
    // The clock rules (nullptr: none, the search ends at its depth or on stop).
    TimePolicy* time = nullptr;
    // Input and reports (nullptr: none).
    SearchControl* control = nullptr;
    // The book (nullptr: none).
    BookState* book = nullptr;
    // The root moves allowed (empty: every legal move).
    std::vector<Move> rootMoves;
    // Lines searched in each iteration: the best, then the best of the moves
    // left once the earlier lines' first moves are set aside, and so on. The
    // engine sets it from its lines and its strength level.
    int multiPV = 1;
};

// One of the iteration's best lines: its score from the engine's side and
// its moves from the root.
struct RootLine {
    int score = 0;
    std::vector<Move> moves;
};

// What a search tells its front end while it runs.
struct SearchReport {
    enum class Kind {
        // A completed iteration: one report per line, best first.
        Iteration,
        // The iteration cut short (a stop, the clock, a node limit) whose
        // best move is played, when that move is not the first of the last
        // line reported; sent once, as the search ends.
        CutIteration,
        // A root move of an iteration after the first is about to be searched.
        CurrentMove,
        // A search on the opponent's time reached its last iteration; no
        // move comes of it.
        PonderLimit,
    };
    Kind kind = Kind::Iteration;
    // Depth as the user counts it, and the deepest ply reached from the root.
    int depth = 0;
    int seldepth = 0;
    // The line's place among the iteration's lines (from 1) and how many
    // lines the front end is shown (numbered when two or more).
    int line = 1;
    int lines = 1;
    // From the engine's side; lowerBound: the move was still being searched
    // again in a wider window.
    int score = 0;
    bool lowerBound = false;
    // Nodes of every thread since the search began (or since the ponder hit).
    std::int64_t nodes = 0;
    // Milliseconds since the search began (or since the ponder hit).
    std::int64_t ms = 0;
    // The transposition table's fill, per mille.
    int hashfull = 0;
    // The line from the root (CurrentMove: the move alone).
    std::vector<Move> moves;
    // CurrentMove: its place in the root list (from 1).
    int moveNumber = 0;
};

struct SearchResult {
    // The move chosen (from 0: none) and the reply expected to it: the next
    // move of the line the move was found with, or of the last line
    // reported when that starts with the move (from 0: none known).
    Move best{};
    Move reply{};
    // The second move of the principal line the search holds as it ends.
    // After a book move or an only move, which search no iteration, that is
    // still the line of the search before; the console game's guess at the
    // user's reply starts from it all the same.
    Move heldReply{};
    // Score of the last completed iteration, from the engine's side, and its
    // depth (0 when no iteration completed: book, only move, no move).
    int score = 0;
    int depth = 0;
    std::int64_t nodes = 0;
    // The principal variation of the last completed iteration, or of the
    // iteration cut short when it had found a best move.
    std::vector<Move> line;
    // An iteration cut short (a stop, the clock, a node budget) after it had
    // found a best move: its depth, that move's score and whether the score
    // is only a lower bound (the move was being searched again in a wider
    // window). cutDepth 0: the search ended otherwise.
    int cutDepth = 0;
    int cutScore = 0;
    bool cutLowerBound = false;
    // With multiPV above 1: that iteration's lines, best first.
    std::vector<RootLine> lines;
    // SearchRunning when the search ended on its own (a depth limit, a mate,
    // the time policy), SearchStop when it was told to stop.
    int state = SearchRunning;
    // A search on the opponent's time became the engine's own (a ponder hit).
    bool ponderHit = false;
};

}  // namespace tess
