// What the console game's tests share: the game as a test fixture's base,
// with a clock the test may replace, and a way to run the game's end as the
// program runs it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "driver/game.hpp"

namespace tess::testcontrol {

// A fixture whose test bodies are the console game's own: its members and
// steps are in scope by their names.
class GameFixture : public ::testing::Test, public ConsoleGame {
  protected:
    // The given clock as the game clock's source (nullptr: the real one).
    void SetTestClock(std::int32_t (*clock)()) { Clock.Source = clock; }
};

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
