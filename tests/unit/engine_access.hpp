// The tests' one door into an engine: its classic search's deciding worker.
#pragma once

#include "engine/classic.hpp"
#include "engine/engine.hpp"
#include "search/worker.hpp"

namespace tess {

struct EngineTestAccess {
    static Worker& MainWorker(Engine& engine) { return ClassicMainWorker(*engine.classic_); }
};

}  // namespace tess
