// The UCI clock: a "go" command's limits, and the engine's clock they make
// for the side to move.
#pragma once

#include <cstdint>

#include "engine/frontend.hpp"
#include "engine/timeman.hpp"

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

// The engine's clock for the side to move (whiteToMove), keeping overheadMs
// back for lag; an "infinite" search has none.
Clock ClockFor(const GoLimits& limits, bool whiteToMove, std::int64_t overheadMs);

// The budget of that clock.
inline MoveBudget BudgetFor(const GoLimits& limits, bool whiteToMove, std::int64_t overheadMs) {
    return tess::BudgetFor(ClockFor(limits, whiteToMove, overheadMs));
}

// The UCI clock as the search's time policy is the engine's time manager.
using UciTimePolicy = TimeManager;

}  // namespace tess::uci
