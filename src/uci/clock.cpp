// The UCI clock.
#include "uci/clock.hpp"

namespace tess::uci {

Clock ClockFor(const GoLimits& limits, bool whiteToMove, std::int64_t overheadMs) {
    Clock clock;
    if (limits.infinite) return clock;
    clock.overheadMs = overheadMs;
    clock.moveTimeMs = limits.moveTime;
    clock.timeLeftMs = whiteToMove ? limits.whiteTime : limits.blackTime;
    clock.incrementMs = whiteToMove ? limits.whiteIncrement : limits.blackIncrement;
    clock.movesToGo = limits.movesToGo;
    return clock;
}

}  // namespace tess::uci
