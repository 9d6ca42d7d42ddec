// The console game's clock: whole seconds per move, an increment, and the
// time bank that quick moves fill and slow moves draw on.
#pragma once

#include <cstdint>

#include "search/control.hpp"

namespace tess {

// "No time rule": a move's time so long that no search reaches it.
constexpr int UnlimitedSeconds = 1000000;

class ConsoleClock : public TimePolicy {
  public:
    // Seconds per move and increment (whole seconds, from the clock settings).
    int TimePerMove = 0;
    int Increment = 0;
    // TimePerMove plus a positive Increment, in seconds.
    double BaseMoveTime = 0.0;
    // Seconds saved (or overspent) on earlier moves; may be negative.
    double TimeBank = 0.0;
    // False under a fixed time per move ("st"): the bank then stays as it is.
    bool KeepTimeBank = true;
    // Seconds counted for the current search (advanced by Expired).
    double ElapsedSeconds = 0.0;
    // Clock reading (ms) up to which time has been counted.
    std::int32_t SearchClockMark = 0;
    // Steps by 16 on every time check; the clock is read when it wraps to 0.
    std::uint8_t TimeCheckCounter = 0;
    // Whether the time spent thinking on the user's time counts against the
    // move after a ponder hit (hard mode).
    bool CountPonderedTime = true;
    // The clock's source in milliseconds (nullptr: the steady clock); tests
    // put a clock of their own here.
    std::int32_t (*Source)() = nullptr;

    std::int32_t Milliseconds() override;
    void Start() override;
    // Counts the elapsed time on one call in sixteen (and only once more than
    // 100 ms have passed since the mark); true when the move's time with the
    // bank is used up.
    bool Expired() override;
    void OnlyMovePlayed() override;
    void BookMovePlayed() override;
    // On the engine's own time, after an iteration whose score stayed inside
    // its window (never the first): the search ends, unreported, once a
    // third of the move's time (with the bank) or twice the base move time
    // is spent; the bank takes what is left.
    IterationVerdict AfterIteration(const IterationFacts& facts) override;
    void Interrupted() override;
    // The time since the mark, in whole seconds, beyond the time per move
    // (when pondered time counts) spends the move; the clock starts again.
    bool PonderHit() override;
};

}  // namespace tess
