// The search's two doors to the world, each supplied by the front end that
// runs a search (through its SearchRequest):
//
//   - SearchControl: input and output. The search never reads input or
//     prints. It calls Poll once each time the engine's quiet moves are
//     generated (where the console reads the user's line while it thinks on
//     the user's time, and UCI reads "stop", "ponderhit" and "isready"); the
//     front end answers through its Engine (stop, ponder hit). Everything
//     the search has to tell reaches Report as a SearchReport value.
//   - TimePolicy: the clock rules. The console's whole seconds with the time
//     bank, and the protocols' milliseconds, are policies; the search tells
//     the policy what happened (the clock starts, a move was played from the
//     book or was the only one, an iteration ended) and asks it whether the
//     time is up and whether another iteration may begin.
#pragma once

#include <cstdint>

#include "board/board.hpp"
#include "search/limits.hpp"

namespace tess {

class SearchControl {
  public:
    virtual ~SearchControl() = default;
    // The front end's input, read while the search runs.
    virtual void Poll() {}
    // What the search tells as it runs (on the thread that called Think).
    virtual void Report(const SearchReport&) {}
};

// A completed iteration, as the time policy sees it.
struct IterationFacts {
    // The first iteration (the one-ply pass).
    bool first = false;
    // The score fell to or below the bottom of the iteration's window.
    bool failedLow = false;
    // The search is on the opponent's time (pondering or analysing).
    bool onOpponentsTime = false;
    // The iteration's best move and its score, from the engine's side.
    Move best{};
    int score = 0;
};

// What comes after a completed iteration.
enum class IterationVerdict {
    // Another iteration may begin.
    Continue,
    // The search ends at once with the iteration's move; the iteration is
    // not reported.
    EndUnreported,
    // The iteration is reported, and then the search ends.
    EndReported,
};

class TimePolicy {
  public:
    virtual ~TimePolicy() = default;
    // The clock every rule reads. Default: monotonic milliseconds since
    // program start.
    virtual std::int32_t Milliseconds();
    // The clock starts again: at the start of a search, and again before
    // its first iteration.
    virtual void Start() {}
    // Asked on every poll of the engine's own search (never while it
    // searches on the opponent's time): true ends the search.
    virtual bool Expired() { return false; }
    // The move came at once: the only legal move, or one from the book.
    virtual void OnlyMovePlayed() {}
    virtual void BookMovePlayed() {}
    // After each completed iteration of a search that has not been told to
    // stop: whether another may begin.
    virtual IterationVerdict AfterIteration(const IterationFacts&) {
        return IterationVerdict::Continue;
    }
    // A stop ended the search inside an iteration after the second.
    virtual void Interrupted() {}
    // A search on the opponent's time becomes the engine's own search:
    // true when the move's time is already spent.
    virtual bool PonderHit() { return false; }
};

// Monotonic milliseconds since program start.
std::int32_t SteadyMilliseconds();

}  // namespace tess
