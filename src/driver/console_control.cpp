// The console game's search control.
#include "driver/console_control.hpp"

#include <cstdio>

#include "driver/game.hpp"
#include "driver/history.hpp"
#include "driver/ponder.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/think.hpp"

namespace tess {

namespace {

// Seconds to the hundredths printed in the thinking line.
constexpr double HundredthsPerSecond = 100.0;

}  // namespace

void ConsoleSearchControl::Poll() {
    if (Pondering == 0) {
        CountSearchTime();
    } else {
        CheckUserInput();
    }
}

bool ConsoleSearchControl::IsGameRepetition() { return IsRepetition() != 0; }

void ConsoleSearchControl::ReportIteration(int depth, int score) {
    std::printf("%d %d %.0f %d %s\n", depth, score, ElapsedSeconds * HundredthsPerSecond, NodeCount,
                PrincipalVariationText());
    std::fflush(stdout);
}

void ConsoleSearchControl::ReportPonderLimit() {
    std::printf("Erk! Max search depth reached...\n");
    std::fflush(stdout);
    UserMove = Move{};
}

ConsoleSearchControl& ConsoleControl() {
    static ConsoleSearchControl control;
    return control;
}

}  // namespace tess
