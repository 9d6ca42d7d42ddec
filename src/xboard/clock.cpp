// The xboard front end's clock.
#include "xboard/clock.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tess::xboard {

namespace {

constexpr std::int64_t MsPerSecond = 1000;
constexpr std::int64_t MsPerMinute = 60 * MsPerSecond;
// Kept back from every move for the pipe, the GUI and the operating system.
constexpr std::int64_t LagReserveMs = 50;
// Also kept back: this share of what is left, so a slow GUI never flags us.
constexpr std::int64_t ReserveDivisor = 20;
// "st" moves stop this much early (at most half the time).
constexpr std::int64_t FixedMoveMarginMs = 30;
// "st 0" is a time per move under a second; with no "time" yet to say how
// much, a move takes this long.
constexpr std::int64_t UnreportedMoveMs = 100;
constexpr std::int64_t ShortestMoveMs = 1;

// Reads "M" or "M:SS" minutes into milliseconds.
bool ReadMinutes(const char* text, std::int64_t& ms) {
    char* end = nullptr;
    const long minutes = std::strtol(text, &end, 10);
    if (end == text || minutes < 0) return false;
    long seconds = 0;
    if (*end == ':') {
        const char* secondsText = end + 1;
        seconds = std::strtol(secondsText, &end, 10);
        if (end == secondsText || seconds < 0 || seconds > 59) return false;
    }
    if (*end != '\0' && *end != ' ' && *end != '\t') return false;
    ms = std::min<long>(minutes, 1000000) * MsPerMinute + seconds * MsPerSecond;
    return true;
}

}  // namespace

bool XboardClock::SetLevel(const char* fields) {
    char mps[32] = {}, base[32] = {}, inc[32] = {};
    if (std::sscanf(fields, "%31s %31s %31s", mps, base, inc) != 3) return false;
    char* end = nullptr;
    const long moves = std::strtol(mps, &end, 10);
    if (*end != '\0' || moves < 0) return false;
    std::int64_t baseTime = 0;
    if (!ReadMinutes(base, baseTime)) return false;
    const double seconds = std::strtod(inc, &end);
    if (*end != '\0' || !(seconds >= 0) || seconds > 1e6) return false;
    movesPerControl = static_cast<int>(std::min<long>(moves, 1000));
    baseMs = baseTime;
    incrementMs = static_cast<std::int64_t>(seconds * MsPerSecond);
    fixedMs = 0;
    timePerMove = false;
    return true;
}

bool XboardClock::SetMoveTime(const char* seconds) {
    char* end = nullptr;
    const long long whole = std::strtoll(seconds, &end, 10);
    if (end == seconds || whole < 0) return false;
    fixedMs = std::min<long long>(whole, 1000000) * MsPerSecond;
    timePerMove = true;
    return true;
}

MoveBudget XboardClock::Budget(int movesMade) const {
    Clock clock;
    if (fixedMs > 0) {
        clock.moveTimeMs = fixedMs;
        clock.overheadMs = FixedMoveMarginMs;
        return BudgetFor(clock);
    }
    if (timePerMove) {
        // "st 0": the time the GUI gives this move, less the reserves.
        const std::int64_t given = std::min(ownMs, MsPerSecond);
        clock.moveTimeMs = ownMs < 0 ? UnreportedMoveMs
                                     : std::max(given - LagReserveMs - given / ReserveDivisor,
                                                ShortestMoveMs);
        return BudgetFor(clock);
    }
    clock.timeLeftMs = ownMs >= 0 ? ownMs : baseMs;
    clock.overheadMs = LagReserveMs + clock.timeLeftMs / ReserveDivisor;
    clock.incrementMs = incrementMs;
    clock.movesToGo = movesPerControl > 0 ? movesPerControl - movesMade % movesPerControl : 0;
    return BudgetFor(clock);
}

}  // namespace tess::xboard
