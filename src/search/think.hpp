// Iterative deepening, thinking output and the time bank.
#pragma once

#include <cstdint>

namespace tess {

inline namespace think_state {
// Seconds saved (or overspent) on earlier moves; may be negative.
inline double TimeBank = 0.0;
// Seconds counted for the current search (advanced by CheckTimeAndInput).
inline double ElapsedSeconds = 0.0;
// Clock reading (ms) up to which time has been counted.
inline std::int32_t SearchClockMark = 0;
// Last iteration depth (NominalDepth) Think may start; the analysis tool
// lowers it. 50 for the game.
inline int MaxIterationDepth = 50;
// Hook called after each completed iteration instead of printing the thinking
// line (nullptr: print the line). The analysis tool installs one.
inline void (*IterationHook)(int depth, int score) = nullptr;
}  // namespace think_state

// The first steps of Think: clears the counters, prepares the root position
// (piece values, lists, keys, endgame flag) and builds the sorted legal root
// moves in slots 128 .. the returned last slot (127 when there is none).
int PrepareRoot();
// The engine's decision for one move; leaves ChosenMove (from 0: none).
void Think();
// KillerMove[k+1] = PVTable[1][k] for k = 0 .. count-1.
void SeedKillers(int count);
// Text of PVTable row 1 as the thinking line prints it (each move + space).
const char* PrincipalVariationText();

}  // namespace tess
