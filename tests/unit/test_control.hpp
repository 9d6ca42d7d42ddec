// The search control the tests run under: the console game's control with
// the iteration reports optionally recorded instead of printed, and a clock
// the test may replace.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "driver/console_control.hpp"
#include "driver/game.hpp"

namespace tess::testcontrol {

class TestSearchControl : public ConsoleSearchControl {
  public:
    // Receives the iteration reports, or empty for the console's line.
    std::function<void(int depth, int score)> onIteration;

    void Report(const SearchReport& report) override {
        if (onIteration && report.kind == SearchReport::Kind::Iteration) {
            onIteration(report.depth, report.score);
        } else {
            ConsoleSearchControl::Report(report);
        }
    }
};

// The one test control, installed as the game's control by every call.
inline TestSearchControl& Control() {
    static TestSearchControl control;
    InstallConsoleControl(&control);
    return control;
}

// Installs the test control, and the given clock as the game clock's source
// (nullptr: the real one).
inline void SetTestClock(std::int32_t (*clock)()) {
    Control();
    Clock.Source = clock;
}

// Runs f as the program runs the game: the end of the game (ProgramEnd)
// ends the process with status 0, as main does. For death tests.
template <class F>
void RunAsProgram(F f) {
    try {
        f();
    } catch (const ProgramEnd&) {
        std::fflush(stdout);
        std::exit(0);
    }
}

}  // namespace tess::testcontrol
