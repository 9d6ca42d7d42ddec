// The default search control, the time check, and the installed control.
#include "search/control.hpp"

#include <chrono>

#include "search/limits.hpp"

namespace tess {

namespace {

// Time is only counted once more than this has passed since the mark.
constexpr std::int32_t CountAfterMilliseconds = 100;
// TimeCheckCounter steps by this; the clock is read when it wraps to 0.
constexpr std::uint8_t TimeCheckStep = 16;
constexpr double SecondsPerMillisecond = 0.001;

// The instant the program started; the clock counts from here.
const std::chrono::steady_clock::time_point ProgramStart = std::chrono::steady_clock::now();

// The control used when no front end has installed one.
SearchControl DefaultControl;
// The control the search calls; never null.
SearchControl* Installed = &DefaultControl;

}  // namespace

void SearchControl::Poll() {
    // Without a front end there is no opponent's move to watch for.
    if (Pondering == 0) CountSearchTime();
}

void SearchControl::ReportIteration(int, int) {}

std::int32_t SearchControl::Milliseconds() { return SteadyMilliseconds(); }

void InstallSearchControl(SearchControl* control) {
    Installed = control != nullptr ? control : &DefaultControl;
}

SearchControl& ActiveSearchControl() { return *Installed; }

void CountSearchTime() {
    if (TimeCheckCounter == 0) {
        const std::int32_t now = Installed->Milliseconds();
        if (now < SearchClockMark) {
            SearchClockMark = now;  // a clock running backwards counts nothing
        } else if (now - SearchClockMark > CountAfterMilliseconds) {
            ElapsedSeconds += (now - SearchClockMark) * SecondsPerMillisecond;
            SearchClockMark = now;
            if (ElapsedSeconds > TimePerMove + TimeBank) SearchState = SearchStop;
        }
    }
    TimeCheckCounter = static_cast<std::uint8_t>(TimeCheckCounter + TimeCheckStep);
}

std::int32_t SteadyMilliseconds() {
    const auto since = std::chrono::steady_clock::now() - ProgramStart;
    return static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void ResetSearchLimits() {
    SearchState = SearchRunning;
    Pondering = 0;
    TimePerMove = 0;
    Increment = 0;
    BaseMoveTime = 0.0;
    TimeBank = 0.0;
    KeepTimeBank = true;
    ElapsedSeconds = 0.0;
    SearchClockMark = 0;
    TimeCheckCounter = 0;
    MaxIterationDepth = LastIteration;
    ChosenMove = Move{};
}

}  // namespace tess
