// The search control the tests run under: the console game's control with a
// clock the test may replace, and the iteration reports optionally recorded
// instead of printed.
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
    // The test's clock, or nullptr for the real one.
    std::int32_t (*clock)() = nullptr;
    // Receives the iteration reports, or empty for the console's line.
    std::function<void(int depth, int score)> onIteration;

    std::int32_t Milliseconds() override {
        return clock != nullptr ? clock() : SearchControl::Milliseconds();
    }
    void ReportIteration(int depth, int score) override {
        if (onIteration) {
            onIteration(depth, score);
        } else {
            ConsoleSearchControl::ReportIteration(depth, score);
        }
    }
};

// The one test control, installed by every call.
inline TestSearchControl& Control() {
    static TestSearchControl control;
    InstallSearchControl(&control);
    return control;
}

// Installs the test control with the given clock (nullptr: the real one).
inline void SetTestClock(std::int32_t (*clock)()) { Control().clock = clock; }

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
