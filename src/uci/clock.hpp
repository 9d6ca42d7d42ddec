// The UCI clock: what a "go" command allows the engine for one move.
//
// A UCI GUI sends the time that is really left. The move's share is that
// time (less what is kept back for lag) over the moves to go, plus the
// increment; its soft limit is a part of the share: an iteration that ends
// after it ends the move, so the engine
// spends its time early, where the game is decided, and lives on the
// increment later. The hard limit, a few times the soft one and never more
// than a safe share of the time left, cuts a search that runs long.
#pragma once

#include <cstdint>

#include "engine/frontend.hpp"
#include "search/control.hpp"

namespace tess::uci {

// The limits of one "go" (times in milliseconds; -1 or 0: not given).
struct GoLimits {
    std::int64_t whiteTime = -1;
    std::int64_t blackTime = -1;
    std::int64_t whiteIncrement = 0;
    std::int64_t blackIncrement = 0;
    int movesToGo = 0;
    std::int64_t moveTime = -1;
    int depth = 0;
    std::int64_t nodes = 0;
    // A mate in this many moves or fewer ends the search (0: not given).
    int mate = 0;
    bool infinite = false;
    bool ponder = false;
};

// Moves assumed still to come when the GUI does not say (sudden death).
constexpr int AssumedMovesToGo = 30;
// A move never takes more than this share of the time left.
constexpr double MaxShareOfTimeLeft = 0.4;
// The move's share is the time left over the moves to go plus the
// increment. The soft limit is a part of it: the iteration that passes the
// soft limit often runs on well beyond it. The hard limit is a few times
// the share (when the time left allows).
constexpr double SoftPerShare = 0.5;
constexpr int HardPerShare = 2;
// A "movetime" search stops this much before its time, at most, for the
// output to reach the GUI (never more than half of the time).
constexpr std::int64_t MoveTimeMargin = 10;

// How the soft limit follows the search, as factors on it. Each change of
// the best move adds BestMoveChangeStretch (the count of changes halves at
// every iteration, so old changes fade); a score below the previous
// iteration's stretches the limit by up to ScoreDropStretch (in full once
// the drop reaches ScoreDropFull evaluation units); a best move that has
// stood for StableIterations iterations shrinks it to StableShrink.
constexpr double BestMoveChangeStretch = 0.5;
constexpr double ScoreDropStretch = 0.5;
constexpr int ScoreDropFull = 100;
constexpr int StableIterations = 4;
constexpr double StableShrink = 0.6;
// The stretched soft limit never passes this many times its base.
constexpr double MaxSoftStretch = 2.0;

// The budget of a move for the side to move (whiteToMove), keeping overheadMs
// back for lag: the soft limit a part of the time left over the moves to go
// plus the increment, the hard limit a few times that, and neither more
// than a safe share of the time left.
MoveBudget BudgetFor(const GoLimits& limits, bool whiteToMove, std::int64_t overheadMs);

// The UCI clock as the search's time policy: the move's budget, counted from
// "go" (and from a ponder hit), with a soft limit that follows the search.
class UciTimePolicy : public BudgetTimePolicy {
  public:
    explicit UciTimePolicy(MoveBudget budget) : BudgetTimePolicy(budget) {}

    // Each completed iteration (thinking ahead too) moves the soft limit;
    // on the engine's own time no iteration begins once it has passed.
    IterationVerdict AfterIteration(const IterationFacts& facts) override;
    // A completed iteration's best move and score (from the engine's side).
    void IterationDone(Move best, int score);
    // The soft limit as the search so far has stretched or shrunk it.
    std::int64_t SoftLimit() const override;

  private:
    // The last iteration's best move and score, the fading count of best
    // move changes, the iterations the best move has stood, and the
    // stretch for the last score drop.
    int iterations_ = 0;
    Move best_{};
    int score_ = 0;
    double changes_ = 0;
    int stable_ = 0;
    double drop_ = 0;
};

}  // namespace tess::uci
