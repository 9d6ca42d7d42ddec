// The engine's one time manager, for every protocol. A front end turns its
// protocol's clock (UCI's "go wtime ... movestogo", xboard's "level", "st",
// "time") into a Clock that knows no protocol; the manager gives the move its
// budget and, as the search's time policy, moves the soft limit as the
// search goes.
//
// The move's share is the time left (less the overhead kept back for lag)
// over the moves to go, plus the increment. The soft limit is a part of the
// share: an iteration that ends after it ends the move, so the engine spends
// its time early, where the game is decided, and lives on the increment
// later. The hard limit, a few times the soft one and never more than a safe
// share of the time left, cuts a search that runs long. A fixed time a move
// is that time less the overhead.
#pragma once

#include <cstdint>

#include "engine/frontend.hpp"
#include "search/control.hpp"

namespace tess {

// A clock that knows no protocol (milliseconds; -1: not given).
struct Clock {
    // The side to move's time left, its increment, and the moves to the
    // next time control (0: the rest of the game).
    std::int64_t timeLeftMs = -1;
    std::int64_t incrementMs = 0;
    int movesToGo = 0;
    // A fixed time for this move (it takes precedence over the time left).
    std::int64_t moveTimeMs = -1;
    // Kept back from every move for the GUI's and the pipe's lag.
    std::int64_t overheadMs = 0;
};

// Moves assumed still to come when the clock does not say (sudden death).
constexpr int AssumedMovesToGo = 30;
// A move never takes more than this share of the time left.
constexpr double MaxShareOfTimeLeft = 0.4;
// The soft limit is a part of the share: the iteration that passes it often
// runs on well beyond it. The hard limit is a few times the share (when the
// time left allows).
constexpr double SoftPerShare = 0.8;
constexpr int HardPerShare = 2;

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

// The budget of a move on clock: no limit when the clock gives neither a
// time left nor a time for the move.
MoveBudget BudgetFor(const Clock& clock);

// The clock as the search's time policy: the move's budget, counted from
// the start of the search (and from a ponder hit), with a soft limit that
// follows the search.
class TimeManager : public BudgetTimePolicy {
  public:
    explicit TimeManager(MoveBudget budget) : BudgetTimePolicy(budget) {}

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

}  // namespace tess
