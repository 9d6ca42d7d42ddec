// The search's two doors to the world, each supplied by the front end that
// runs a search (through its SearchRequest):
//
//   - SearchControl: input and output. The search never reads input or
//     prints. It calls Poll once each time the engine's quiet moves are
//     generated (where the console reads the user's line while it thinks on
//     the user's time, and UCI reads "stop", "ponderhit" and "isready"),
//     ReportIteration after each completed iteration, RootMoveStarted before
//     each root move of an iteration is searched, ReportPonderLimit when
//     a search on the opponent's time reaches its depth limit, and
//     StartNextIteration before another iteration begins.
//   - TimePolicy: the clock rules. The console's whole seconds with the time
//     bank, and UCI's milliseconds, are two policies; the search tells the
//     policy what happened (the clock starts, a move was played from the book
//     or was the only one, an iteration ended) and asks it whether the time
//     is up.
#pragma once

#include <cstdint>

#include "board/board.hpp"

namespace tess {

class Worker;

class SearchControl {
  public:
    virtual ~SearchControl() = default;
    // The front end's input; it may stop the search (Worker::Stop, or the
    // console's take-back word) or turn it into the engine's own search
    // (Worker::PonderHit).
    virtual void Poll(Worker&) {}
    // After each completed iteration: the worker's PV row 1 and node count
    // describe it.
    virtual void ReportIteration(const Worker&, int /*depth*/, int /*score*/) {}
    virtual void ReportPonderLimit(Worker&) {}
    // Before a root move of an iteration after the first is searched: the
    // move and its place in the root list (from 1).
    virtual void RootMoveStarted(const Worker&, Move /*move*/, int /*number*/) {}
    // After each reported iteration, whether another may begin.
    virtual bool StartNextIteration(const Worker&) { return true; }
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
    // After an iteration whose score stayed inside its window: true ends
    // the search with that iteration's move (and the iteration unreported).
    virtual bool EndAfterIteration() { return false; }
    // A stop ended the search inside an iteration after the second.
    virtual void Interrupted() {}
    // A search on the opponent's time becomes the engine's own search:
    // true when the move's time is already spent.
    virtual bool PonderHit() { return false; }
};

// Monotonic milliseconds since program start.
std::int32_t SteadyMilliseconds();

}  // namespace tess
