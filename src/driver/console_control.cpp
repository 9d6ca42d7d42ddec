// The console game's search control.
#include "driver/console_control.hpp"

#include <cstdio>

#include "driver/game.hpp"
#include "driver/ponder.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"

namespace tess {

namespace {

// Seconds to the hundredths printed in the thinking line.
constexpr double HundredthsPerSecond = 100.0;

}  // namespace

void ConsoleSearchControl::Poll(Worker& engine) {
    if (engine.Pondering != 0) CheckUserInput(engine);
}

void ConsoleSearchControl::ReportIteration(const Worker& engine, int depth, int score) {
    std::printf("%d %d %.0f %lld %s\n", depth, score, Clock.ElapsedSeconds * HundredthsPerSecond,
                static_cast<long long>(engine.NodeCount), engine.PrincipalVariationText());
    std::fflush(stdout);
}

void ConsoleSearchControl::ReportPonderLimit(Worker&) {
    std::printf("Erk! Max search depth reached...\n");
    std::fflush(stdout);
    UserMove = Move{};
}

namespace {

ConsoleSearchControl OwnControl;
ConsoleSearchControl* Installed = &OwnControl;

}  // namespace

ConsoleSearchControl& ConsoleControl() { return *Installed; }

void InstallConsoleControl(ConsoleSearchControl* control) {
    Installed = control != nullptr ? control : &OwnControl;
}

}  // namespace tess
