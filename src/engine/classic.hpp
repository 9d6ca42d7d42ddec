// The designed search as one of the engine's algorithms: the Lazy SMP
// threads of classic workers on the engine's table.
#pragma once

#include <memory>

#include "engine/engine.hpp"
#include "search/ttable.hpp"

namespace tess {

class Worker;

std::unique_ptr<SearchAlgorithm> MakeClassicSearch(TranspositionTable& table);
// The deciding worker of a classic search (tests only).
Worker& ClassicMainWorker(SearchAlgorithm& search);

}  // namespace tess
