// Iterative deepening, thinking output and the time bank.
#pragma once

namespace tess {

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
