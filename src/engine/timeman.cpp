// The engine's time manager.
#include "engine/timeman.hpp"

#include <algorithm>

namespace tess {

namespace {

// The shortest stop the search is ever given: time to finish its first
// iterations and answer.
constexpr std::int64_t MinimumHardMs = 1;
// Moves to go beyond this count as this many (the share would be too thin to
// matter, and a GUI's huge number should not starve the move).
constexpr int MaxMovesToGo = 100;

}  // namespace

MoveBudget BudgetFor(const Clock& clock) {
    MoveBudget budget;
    const std::int64_t overheadMs = std::max<std::int64_t>(clock.overheadMs, 0);
    if (clock.moveTimeMs >= 0) {
        // The whole time less the overhead (at most half of it), with no
        // earlier end of the iterations.
        const std::int64_t margin = std::min(overheadMs, clock.moveTimeMs / 2);
        budget.hardMs = std::max(clock.moveTimeMs - margin, MinimumHardMs);
        return budget;
    }
    if (clock.timeLeftMs < 0) return budget;  // no clock: depth or nodes, or no limit
    const std::int64_t increment = std::max<std::int64_t>(clock.incrementMs, 0);
    const std::int64_t usable = std::max<std::int64_t>(clock.timeLeftMs - overheadMs, 0);
    const int movesToGo =
        clock.movesToGo > 0 ? std::min(clock.movesToGo, MaxMovesToGo) : AssumedMovesToGo;
    const std::int64_t share = usable / movesToGo + increment;
    const auto cap = static_cast<std::int64_t>(usable * MaxShareOfTimeLeft);
    budget.hardMs = std::max(std::min(share * HardPerShare, cap), MinimumHardMs);
    const auto soft = static_cast<std::int64_t>(share * SoftPerShare);
    budget.softMs = std::max(std::min(soft, budget.hardMs), MinimumHardMs);
    return budget;
}

IterationVerdict TimeManager::AfterIteration(const IterationFacts& facts) {
    IterationDone(facts.best, facts.score);
    return BudgetTimePolicy::AfterIteration(facts);
}

void TimeManager::IterationDone(Move best, int score) {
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

std::int64_t TimeManager::SoftLimit() const {
    double factor = 1 + BestMoveChangeStretch * changes_ + drop_;
    if (stable_ >= StableIterations && drop_ == 0) factor *= StableShrink;
    factor = std::min(factor, MaxSoftStretch);
    return static_cast<std::int64_t>(Budget().softMs * factor);
}

}  // namespace tess
