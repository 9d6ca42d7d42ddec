// Limits and results of a search: the stop word, the clock settings and the
// time bank, the depth limit, the pondering flag and the chosen move.
//
// The search owns these. A front end sets the limits before it calls Think
// and reads the result afterwards; during a search it changes them only from
// its SearchControl (control.hpp).
#pragma once

#include <cstdint>

#include "board/board.hpp"

namespace tess {

enum SearchStateValue : int { SearchRunning = 0, SearchStop = 1, SearchTakeBack = 2 };

// The last iteration depth of a search (NominalDepth of its last iteration).
constexpr int LastIteration = 50;

inline namespace limits_state {
// 0 the search runs, 1 stop, 2 stop and take back the last move pair.
inline int SearchState = SearchRunning;
// 1 while the engine searches on the opponent's time: no time rule applies
// and the front end's poll watches for the opponent's move.
inline int Pondering = 0;
// Seconds per move and increment (whole seconds, from the clock settings).
inline int TimePerMove = 0;
inline int Increment = 0;
// TimePerMove plus a positive Increment, in seconds.
inline double BaseMoveTime = 0.0;
// Seconds saved (or overspent) on earlier moves; may be negative.
inline double TimeBank = 0.0;
// False under a fixed time per move ("st"): the bank then stays as it is.
inline bool KeepTimeBank = true;
// Seconds counted for the current search (advanced by CountSearchTime).
inline double ElapsedSeconds = 0.0;
// Clock reading (ms) up to which time has been counted.
inline std::int32_t SearchClockMark = 0;
// Steps by 16 on every time check; the clock is read when it wraps to 0.
inline std::uint8_t TimeCheckCounter = 0;
// Last iteration depth Think may start; the analysis tool lowers it.
inline int MaxIterationDepth = LastIteration;
// The search's answer (from 0: no move found).
inline Move ChosenMove{};
}  // namespace limits_state

// Back to the limits of a fresh program (no clock, not pondering, running).
void ResetSearchLimits();

}  // namespace tess
