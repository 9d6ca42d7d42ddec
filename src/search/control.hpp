// The search-control seam: the running search's one door to the world.
//
// The search never reads input, prints, or looks at the game it is part of.
// The front end that runs it installs a SearchControl, and the search calls
// it at three fixed points:
//   - Poll(): once each time the engine's quiet moves are generated. While
//     the engine searches for its own move the console counts time here;
//     while it searches on the opponent's time the console reads the user's
//     line here. Poll may set SearchState (and, on a ponder hit, Pondering).
//   - IsGameRepetition(): at the root, after an engine move has been made,
//     whether the position now on the board repeats one of the game.
//   - ReportIteration(depth, score): after each completed iteration, with
//     NodeCount, ElapsedSeconds and PVTable row 1 describing it;
//     ReportPonderLimit() when a search on the opponent's time reaches its
//     depth limit.
//   - IsRootMoveExcluded(move): while the legal root moves are listed, whether
//     the front end rules one out (moves the user did not allow, a castling
//     whose right the game has lost).
//   - StartNextIteration(): after each reported iteration, whether another
//     may begin (a front end with a finer clock than the design's own rules).
// Milliseconds() is the clock all time rules read.
#pragma once

#include <cstdint>

#include "board/board.hpp"

namespace tess {

class SearchControl {
  public:
    virtual ~SearchControl() = default;
    // Default: the time check of the engine's own search (CountSearchTime);
    // nothing while pondering.
    virtual void Poll();
    // Default: the game has no earlier positions.
    virtual bool IsGameRepetition() { return false; }
    // Default: nothing is reported.
    virtual void ReportIteration(int depth, int score);
    virtual void ReportPonderLimit() {}
    // Default: every legal root move stays.
    virtual bool IsRootMoveExcluded(Move) { return false; }
    // Default: the iterations go on under the design's own rules.
    virtual bool StartNextIteration() { return true; }
    // Default: monotonic milliseconds since program start.
    virtual std::int32_t Milliseconds();
};

// Installs the front end's control (nullptr: the default one above). The
// control must outlive every search run under it.
void InstallSearchControl(SearchControl* control);
// The control now installed.
SearchControl& ActiveSearchControl();

// The time check of the engine's own search: counts the elapsed time on one
// call in sixteen (and only once more than 100 ms have passed since the
// mark) and stops the search when the move's time with the bank is used up.
void CountSearchTime();

// Monotonic milliseconds since program start, whatever control is installed.
std::int32_t SteadyMilliseconds();

}  // namespace tess
