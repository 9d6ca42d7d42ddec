// The strong search as one of the engine's algorithms: its own board,
// evaluation and table, behind the same request, reports and result as the
// classic search.
#pragma once

#include <memory>
#include <random>
#include <vector>

#include "engine/engine.hpp"
#include "engine/level.hpp"
#include "engine/request.hpp"

namespace tess {

std::unique_ptr<SearchAlgorithm> MakeStrongSearch();

// A strong level's hold on a search: which of the near-best lines of the
// last iteration is played (level null: the best), chosen with random.
struct LevelHold {
    const StrongLevel* level = nullptr;
    std::mt19937* random = nullptr;
};

// A search of request by strong (made by MakeStrongSearch), multiPV lines
// an iteration, its move chosen as hold says (unless the search is
// analysis).
EngineResult StrongGo(SearchAlgorithm& strong, const EngineRequest& request, int multiPV,
                      const LevelHold& hold = {});

// The console game's search of request by strong, the game's earlier
// positions being those of earlier (nullptr: those of request.game), its
// move chosen as hold says.
SearchResult StrongThink(SearchAlgorithm& strong, const SearchRequest& request,
                         const std::vector<strong::Key>* earlier, const LevelHold& hold);

// A short search by strong of only, the one move request's position allows,
// for its score: the move is played at once, but its iterations are
// reported as any search's (no clock, no book; a few thousand nodes).
EngineScore StrongOnlyMoveScore(SearchAlgorithm& strong, const EngineRequest& request,
                                strong::Move only);

// A strong search score in the classic scale the front ends show:
// centipawns become the classic's pawn units, and a mate in so many plies
// the classic's score of the king taken one ply later.
int ClassicScore(int strongScore);

}  // namespace tess
