// The UCI front end's side of a running search: the input read while the
// search runs ("isready", "stop", "ponderhit", "quit"; any other command
// ends the search and is kept for the loop), the "info" lines, and whether
// another iteration may begin.
#pragma once

#include <cstdint>
#include <string>

#include "board/board.hpp"
#include "board/position.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "uci/clock.hpp"
#include "uci/info.hpp"
#include "uci/state.hpp"

namespace tess::uci {

class UciControl : public SearchControl {
  public:
    UciControl(Session& session, const Position& root, UciTimePolicy& time, std::int64_t nodes);

    void Poll(Worker& worker) override;
    void ReportIteration(const Worker& worker, int depth, int score) override;
    // The line of an iteration cut short, when it starts with a move other
    // than the last one reported: the last line shown then starts with the
    // move played.
    void ReportCutIteration(const Worker& worker, const SearchResult& result);
    void RootMoveStarted(const Worker& worker, Move move, int number) override;
    bool StartNextIteration(const Worker& worker) override;

    // Handles a line read while searching (or while waiting for "stop" after
    // the search ended on its own); true when the search is over for it.
    bool HandleLine(Worker& worker, const std::string& line);

    // Iterations reported, and the first two moves of the last reported
    // line (the best move and the answer expected to it).
    int iterations = 0;
    Move reportedBest{};
    Move reportedAnswer{};
    // "stop" was read.
    bool stopped = false;

  private:
    // Nodes of the search so far, every worker's.
    std::int64_t Nodes(const Worker& worker) const;
    // An info line's fields at this moment of the search.
    IterationInfo InfoNow(const Worker& worker, int depth, int score) const;

    Session& session_;
    const Position& root_;
    UciTimePolicy& time_;
    std::int64_t nodes_;
    std::int32_t lastInputCheck_;
    // The helpers' nodes before the ponder hit (they do not count).
    std::int64_t helperNodesBefore_ = 0;
};

}  // namespace tess::uci
