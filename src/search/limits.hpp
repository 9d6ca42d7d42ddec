// What a search is asked and what it answers: the request (position, game
// history, limits, time policy, allowed root moves) and the result.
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

class TimePolicy;
class SearchControl;
class BookState;

struct SearchRequest {
    // The position; the engine plays pos.EngineColor, the side to move.
    Position position;
    // The game's earlier positions with the opponent to move (nullptr: none);
    // a root move that repeats one of them scores as a draw.
    const GameHistory* history = nullptr;
    // Last iteration depth Think may start.
    int maxDepth = LastIteration;
    // Nodes after which the search stops (0: no limit).
    std::int64_t maxNodes = 0;
    // The search runs on the opponent's time: no time rule, no book, no only
    // move, until a ponder hit.
    bool pondering = false;
    // The clock rules (nullptr: none, the search ends at its depth or on stop).
    TimePolicy* time = nullptr;
    // Input, reports and the end of the iterations (nullptr: none).
    SearchControl* control = nullptr;
    // The book (nullptr: none).
    BookState* book = nullptr;
    // The root moves allowed (empty: every legal move).
    std::vector<Move> rootMoves;
    // Lines searched in each iteration: the best, then the best of the moves
    // left once the earlier lines' first moves are set aside, and so on.
    int multiPV = 1;
};

// One of the iteration's best lines: its score from the engine's side and
// its moves from the root.
struct RootLine {
    int score = 0;
    std::vector<Move> moves;
};

struct SearchResult {
    // The move chosen (from 0: none) and the reply expected to it.
    Move best{};
    Move reply{};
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
    // The search was still on the opponent's time when it ended.
    bool pondering = false;
};

}  // namespace tess
