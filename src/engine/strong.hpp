// The strong search as one of the engine's algorithms: its own board,
// evaluation and table, behind the same request, reports and result as the
// classic search.
#pragma once

#include <memory>

#include "engine/engine.hpp"
#include "engine/request.hpp"

namespace tess {

std::unique_ptr<SearchAlgorithm> MakeStrongSearch();

// A search of request by strong (made by MakeStrongSearch), multiPV lines
// an iteration.
EngineResult StrongGo(SearchAlgorithm& strong, const EngineRequest& request, int multiPV);

// A strong search score in the classic scale the front ends show:
// centipawns become the classic's pawn units, and a mate in so many plies
// the classic's score of the king taken one ply later.
int ClassicScore(int strongScore);

}  // namespace tess
