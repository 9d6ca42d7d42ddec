// The predicted user reply that the engine thinks about on the user's time.
#pragma once

#include "board/board.hpp"

namespace tess {

inline namespace predict_state {
// The user's expected reply, placed on the board while the engine thinks on
// the user's time (from 0: none).
inline Move PredictedReply{};
// What the two cells of the reply held before it was placed.
inline int SavedFromCell = Empty;
inline int SavedToCell = Empty;
}  // namespace predict_state

// Guesses the user's reply (expected, the second move of the line the last
// search ended with, while the search would still try it; else a short
// search), places it on the board and prints the prompt.
void PredictReply(Move expected);
// Takes the placed reply off the board again.
void RemovePrediction();
// No reply predicted.
void ResetPrediction();

}  // namespace tess
