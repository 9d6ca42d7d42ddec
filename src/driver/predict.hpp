// The predicted user reply that the engine thinks about on the user's time.
#pragma once

#include "board/board.hpp"

namespace tess {

inline namespace predict_state {
inline Move PredictedReply{};
}  // namespace predict_state

void PredictReply();
void RemovePrediction();

}  // namespace tess
