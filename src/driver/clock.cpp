// The console game's clock.
#include "driver/clock.hpp"

namespace tess {

namespace {

// Time is only counted once more than this has passed since the mark.
constexpr std::int32_t CountAfterMilliseconds = 100;
// TimeCheckCounter steps by this; the clock is read when it wraps to 0.
constexpr std::uint8_t TimeCheckStep = 16;
constexpr double SecondsPerMillisecond = 0.001;
constexpr std::int32_t MillisecondsPerSecond = 1000;
// No new iteration once this share of (time per move + bank) is used, or this
// multiple of the base move time.
constexpr double IterationTimeShare = 1.0 / 3.0;
constexpr double IterationTimeMultiple = 2.0;
// Seconds taken from the credit of an only move and of a book move.
constexpr int OnlyMoveCharge = 5;
constexpr double BookMoveCharge = 3.0;

}  // namespace

std::int32_t ConsoleClock::Milliseconds() {
    return Source != nullptr ? Source() : TimePolicy::Milliseconds();
}

void ConsoleClock::Start() {
    SearchClockMark = Milliseconds();
    ElapsedSeconds = 0;
}

bool ConsoleClock::Expired() {
    bool expired = false;
    if (TimeCheckCounter == 0) {
        const std::int32_t now = Milliseconds();
        if (now < SearchClockMark) {
            SearchClockMark = now;  // a clock running backwards counts nothing
        } else if (now - SearchClockMark > CountAfterMilliseconds) {
            ElapsedSeconds += (now - SearchClockMark) * SecondsPerMillisecond;
            SearchClockMark = now;
            expired = ElapsedSeconds > TimePerMove + TimeBank;
        }
    }
    TimeCheckCounter = static_cast<std::uint8_t>(TimeCheckCounter + TimeCheckStep);
    return expired;
}

void ConsoleClock::OnlyMovePlayed() {
    // An only move takes no time, so it may add to the bank but never draw
    // on it (at under 5 s a move the charge would exceed the credit).
    if (KeepTimeBank && TimePerMove - OnlyMoveCharge + Increment > 0) {
        TimeBank += TimePerMove - OnlyMoveCharge;
        TimeBank += Increment;
    }
}

void ConsoleClock::BookMovePlayed() {
    // Like an only move, a book move never lowers the bank.
    if (KeepTimeBank && TimePerMove + Increment - BookMoveCharge > 0)
        TimeBank = TimeBank + TimePerMove + Increment - BookMoveCharge;
}

IterationVerdict ConsoleClock::AfterIteration(const IterationFacts& facts) {
    if (facts.first || facts.failedLow || facts.onOpponentsTime) return IterationVerdict::Continue;
    if (ElapsedSeconds > (TimePerMove + TimeBank) * IterationTimeShare ||
        ElapsedSeconds > IterationTimeMultiple * BaseMoveTime) {
        if (KeepTimeBank) {
            TimeBank += Increment;
            TimeBank += TimePerMove - ElapsedSeconds;
        }
        return IterationVerdict::EndUnreported;
    }
    return IterationVerdict::Continue;
}

void ConsoleClock::Interrupted() {
    if (KeepTimeBank) {
        TimeBank += TimePerMove - ElapsedSeconds;
        TimeBank += Increment;
    }
}

bool ConsoleClock::PonderHit() {
    const std::int32_t now = Milliseconds();
    const bool spent =
        CountPonderedTime && (now - SearchClockMark) / MillisecondsPerSecond > TimePerMove;
    SearchClockMark = now;
    ElapsedSeconds = 0;
    return spent;
}

}  // namespace tess
