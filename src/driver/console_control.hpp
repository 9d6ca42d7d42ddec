// The console game's search control: the time check of the engine's own
// search, the user's line while it thinks on the user's time, the game's
// repetitions, and the thinking line after each iteration.
#pragma once

#include "search/control.hpp"

namespace tess {

class ConsoleSearchControl : public SearchControl {
  public:
    void Poll() override;
    bool IsGameRepetition() override;
    // Prints "depth score centiseconds nodes principal-variation".
    void ReportIteration(int depth, int score) override;
    // Prints the "Erk!" line; the search on the user's time yields no move.
    void ReportPonderLimit() override;
};

// The one console control, installed by the game at start-up.
ConsoleSearchControl& ConsoleControl();

}  // namespace tess
