// The console game's search control: the user's line while the engine thinks
// on the user's time, and the thinking line after each iteration.
#pragma once

#include "search/control.hpp"
#include "search/limits.hpp"

namespace tess {

class ConsoleGame;

class ConsoleSearchControl : public SearchControl {
  public:
    explicit ConsoleSearchControl(ConsoleGame& game) : game_(game) {}

    // While the engine thinks on the user's time: the user's line.
    void Poll() override;
    // Each iteration: "depth score centiseconds nodes principal-variation".
    // The depth limit of a search on the user's time: the "Erk!" line, and
    // that search yields no move.
    void Report(const SearchReport& report) override;

  protected:
    ConsoleGame& game_;
};

}  // namespace tess
