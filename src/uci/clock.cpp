// The UCI clock.
#include "uci/clock.hpp"

#include <algorithm>

namespace tess::uci {

namespace {

// The shortest stop the search is ever given: time to finish its first
// iterations and answer.
constexpr std::int64_t MinimumHardMs = 1;
// Moves to go beyond this count as this many (the share would be too thin to
// matter, and a GUI's huge number should not starve the move).
constexpr int MaxMovesToGo = 100;

}  // namespace

MoveBudget BudgetFor(const GoLimits& limits, bool whiteToMove, std::int64_t overheadMs) {
    MoveBudget budget;
    if (limits.infinite) return budget;
    overheadMs = std::max<std::int64_t>(overheadMs, 0);
    if (limits.moveTime >= 0) {
        const std::int64_t margin = std::min(MoveTimeMargin + overheadMs, limits.moveTime / 2);
        budget.hardMs = std::max(limits.moveTime - margin, MinimumHardMs);
        return budget;  // the whole time, with no earlier end of the iterations
    }
    const std::int64_t left = whiteToMove ? limits.whiteTime : limits.blackTime;
    if (left < 0) return budget;  // no clock for this side: depth or nodes, or no limit
    const std::int64_t increment =
        std::max<std::int64_t>(whiteToMove ? limits.whiteIncrement : limits.blackIncrement, 0);
    const std::int64_t usable = std::max<std::int64_t>(left - overheadMs, 0);
    const int movesToGo =
        limits.movesToGo > 0 ? std::min(limits.movesToGo, MaxMovesToGo) : AssumedMovesToGo;
    const std::int64_t share = usable / movesToGo + increment;
    const auto cap = static_cast<std::int64_t>(usable * MaxShareOfTimeLeft);
    budget.hardMs = std::max(std::min(share * HardPerShare, cap), MinimumHardMs);
    const auto soft = static_cast<std::int64_t>(share * SoftPerShare);
    budget.softMs = std::max(std::min(soft, budget.hardMs), MinimumHardMs);
    return budget;
}

IterationVerdict UciTimePolicy::AfterIteration(const IterationFacts& facts) {
    IterationDone(facts.best, facts.score);
    return BudgetTimePolicy::AfterIteration(facts);
}

void UciTimePolicy::IterationDone(Move best, int score) {
    changes_ /= 2;
    drop_ = 0;
    if (iterations_ > 0) {
        if (best == best_) {
            ++stable_;
        } else {
            changes_ += 1;
            stable_ = 0;
        }
        const int fall = std::min(score_ - score, ScoreDropFull);
        if (fall > 0) drop_ = ScoreDropStretch * fall / ScoreDropFull;
    }
    ++iterations_;
    best_ = best;
    score_ = score;
}

std::int64_t UciTimePolicy::SoftLimit() const {
    double factor = 1 + BestMoveChangeStretch * changes_ + drop_;
    if (stable_ >= StableIterations && drop_ == 0) factor *= StableShrink;
    factor = std::min(factor, MaxSoftStretch);
    return static_cast<std::int64_t>(Budget().softMs * factor);
}

}  // namespace tess::uci
