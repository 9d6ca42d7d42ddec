// The tests' one door into a search worker's state: references to its
// fields, for the tests that set up a node or look at what a search left.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "search/worker.hpp"

namespace tess {

struct WorkerState {
    Position& pos;
    MoveStack& stack;
    EvalState& evals;
    int& NominalDepth;
    int& PVRowLimit;
    std::int64_t& NodeCount;
    std::array<int, MaxPly>& InCheckAtPly;
    std::array<int, MaxPly>& NullMoveAtPly;
    std::array<std::uint64_t, MaxPly>& PathKeys;
    std::array<std::array<Move, PVColumns>, MaxPly>& PVTable;
    std::array<Move, MaxPly>& KillerMove;
    std::array<int, MoveStackSize>& MoveMaterial;
    std::atomic<int>& SearchState;
    int& Pondering;
    Move& ChosenMove;
};

struct WorkerTestAccess {
    static WorkerState Of(Worker& w) {
        return {w.pos,      w.stack,       w.evals,         w.NominalDepth, w.PVRowLimit,
                w.NodeCount, w.InCheckAtPly, w.NullMoveAtPly, w.PathKeys,     w.PVTable,
                w.KillerMove, w.MoveMaterial, w.SearchState,  w.Pondering,    w.ChosenMove};
    }
};

// The state of w.
inline WorkerState Inside(Worker& w) { return WorkerTestAccess::Of(w); }

}  // namespace tess
