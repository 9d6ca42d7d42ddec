// The search's contact with the clock and with standard input.
#pragma once

#include <cstdint>

namespace tess {

enum SearchStateValue : int { SearchRunning = 0, SearchStop = 1, SearchTakeBack = 2 };

inline namespace clock_state {
// 0 the search runs, 1 stop, 2 stop and take back.
inline int SearchState = 0;
// Steps by 16 on every check while not pondering; the clock is read at 0.
inline std::uint8_t TimeCheckCounter = 0;
}  // namespace clock_state

// Time check (own search) or input check (search on the user's time).
void CheckTimeAndInput();
// Nonzero when input is waiting (always 0 when not pondering).
int InputWaiting();

// Monotonic milliseconds since program start.
std::int32_t ClockMilliseconds();
// Tests substitute a clock of their own; nullptr restores the real one.
using ClockFunction = std::int32_t (*)();
void SetClockFunction(ClockFunction clock);

}  // namespace tess
