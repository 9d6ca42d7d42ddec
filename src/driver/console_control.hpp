// The console game's search control: the user's line while the engine thinks
// on the user's time, and the thinking line after each iteration.
#pragma once

#include "search/control.hpp"
#include "search/worker.hpp"

namespace tess {

class ConsoleSearchControl : public SearchControl {
  public:
    // While the engine thinks on the user's time: the user's line.
    void Poll(Worker& engine) override;
    // Prints "depth score centiseconds nodes principal-variation".
    void ReportIteration(const Worker& engine, int depth, int score) override;
    // Prints the "Erk!" line; the search on the user's time yields no move.
    void ReportPonderLimit(Worker& engine) override;
};

// The control the game's searches run under: the console's own, unless a
// test has installed another (nullptr: back to the console's own).
ConsoleSearchControl& ConsoleControl();
void InstallConsoleControl(ConsoleSearchControl* control);

}  // namespace tess
