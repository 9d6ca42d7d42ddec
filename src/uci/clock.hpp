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

#include "board/board.hpp"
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

// Milliseconds one move may take: the search is cut at hardMs, and an
// iteration that ends after softMs (stretched or shrunk by how the search
// goes) ends the move. 0 means no limit.
struct MoveBudget {
    std::int64_t hardMs = 0;
    std::int64_t softMs = 0;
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
    // A completed iteration's best move and score (from the engine's side).
    void IterationDone(Move best, int score);
    // The soft limit as the search so far has stretched or shrunk it.
    std::int64_t SoftLimit() const;
    // A new iteration may begin: the soft limit has not passed.
    bool NewIterationAllowed() { return budget_.softMs == 0 || Elapsed() < SoftLimit(); }

  private:
    MoveBudget budget_;
    std::int32_t start_;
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
