// The UCI clock: what a "go" command allows the engine for one move.
//
// The console game's time rules, in milliseconds. Its search stops when the
// move's time and the bank are used up, and starts no new iteration after a
// third of that. A UCI GUI sends the time that is really left, so the bank
// is already in it: the move's share is the time left (less what is kept
// back for lag) over the moves to go, plus the increment, never more than a
// safe part of what is left.
#pragma once

#include <cstdint>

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
    bool infinite = false;
    bool ponder = false;
};

// Milliseconds one move may take: the search stops at hardMs, and starts no
// new iteration once softMs have passed. 0 means no limit.
struct MoveBudget {
    std::int64_t hardMs = 0;
    std::int64_t softMs = 0;
};

// Moves assumed still to come when the GUI does not say (sudden death).
constexpr int AssumedMovesToGo = 30;
// A move never takes more than this share of the time left.
constexpr double MaxShareOfTimeLeft = 0.5;
// No new iteration after this share of the move's time (as the console's
// "a third of the time per move and the bank").
constexpr double IterationShare = 1.0 / 3.0;
// A "movetime" search stops this much before its time, at most, for the
// output to reach the GUI (never more than half of the time).
constexpr std::int64_t MoveTimeMargin = 10;

// The budget of a move for the side to move (whiteToMove), keeping overheadMs
// back for lag.
MoveBudget BudgetFor(const GoLimits& limits, bool whiteToMove, std::int64_t overheadMs);

// The UCI clock as the search's time policy. Its clock starts when the
// policy is made (when "go" is read) and again at a ponder hit; the search's
// own restarts of the clock leave it alone, so "info time" and the limits
// count from the command.
class UciTimePolicy : public TimePolicy {
  public:
    explicit UciTimePolicy(MoveBudget budget) : budget_(budget), start_(Milliseconds()) {}

    // Milliseconds since the clock started.
    std::int32_t Elapsed() { return Milliseconds() - start_; }
    // The hard limit is reached.
    bool Expired() override { return budget_.hardMs > 0 && Elapsed() >= budget_.hardMs; }
    // The clock starts again; true when the time already spent thinking
    // ahead exceeds the whole move's time.
    bool PonderHit() override;
    // A new iteration may begin: the soft share has not passed.
    bool NewIterationAllowed() { return budget_.softMs == 0 || Elapsed() < budget_.softMs; }

  private:
    MoveBudget budget_;
    std::int32_t start_;
};

}  // namespace tess::uci
