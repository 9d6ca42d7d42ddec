// Root search over the legal root moves.
#pragma once

#include <array>

#include "board/movegen.hpp"

namespace tess {

inline namespace root_state {
// Root material balance per root slot, kept beside MoveFrom/MoveTo/MoveScore.
inline std::array<int, MoveStackSize> MoveMaterial{};
}  // namespace root_state

// First iteration: evaluation after each root move plus the captured piece.
int RootSearchStatic(int alpha);
// Later iterations: aspiration window, null windows, three-step widening.
int RootSearch(int alpha, int beta);
// Quicksort of slots first..last by MoveScore, highest first (not stable).
void SortMoves(int first, int last);
// Moves the slot holding KillerMove[1] to slot 128 with score 1000.
void BestMoveToFront(int last);

}  // namespace tess
