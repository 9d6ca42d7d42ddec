// The bench: a fixed set of positions, each searched to a fixed depth from
// fresh tables. The node total is a search's signature (the same every run
// on every machine); the time gives its speed.
#pragma once

#include <cstdint>
#include <span>

#include "board/position.hpp"
#include "engine/engine.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"

namespace tess {

// The depth of a bench of the classic search and of the strong one.
constexpr int ClassicBenchDepth = 8;
constexpr int StrongBenchDepth = 14;

// The bench positions as FEN.
std::span<const char* const> BenchPositions();

// Follows a bench as it runs: each position's search reports to it.
class BenchObserver : public SearchControl {
  public:
    virtual void Begin(const Position& /*position*/) {}
    virtual void End(const SearchResult& /*result*/) {}
};

struct BenchTotals {
    std::int64_t nodes = 0;
    std::int64_t ms = 0;
    // The FEN of a position that could not be set up (nullptr: none).
    const char* badPosition = nullptr;

    // Nodes per second (0 when no time was measured).
    std::int64_t Nps() const { return ms > 0 ? nodes * 1000 / ms : 0; }
};

// Searches every bench position to depth with engine's chosen search, from
// a new game each time, on the calling thread.
BenchTotals RunBench(Engine& engine, int depth, BenchObserver* observer = nullptr);

}  // namespace tess
