// The console game's search control.
#include "driver/console_control.hpp"

#include <cstdio>

#include "board/movetext.hpp"
#include "driver/game.hpp"
#include "engine/engine.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"

namespace tess {

namespace {

// Seconds to the hundredths printed in the thinking line.
constexpr double HundredthsPerSecond = 100.0;

}  // namespace

void ConsoleSearchControl::Poll() {
    // While the engine searches for its own move, nothing is read here, so a line typed then is
    // left for later.
    if (game_.GameEngine().OnOpponentsTime()) game_.CheckUserInput();
}

void ConsoleSearchControl::Report(const SearchReport& report) {
    if (report.kind == SearchReport::Kind::Iteration) {
        // ElapsedSeconds grows only when the clock's Expired counts time, so an iteration finished
        // within the first 100 ms prints 0; 1.234 s prints as 123.
        std::printf("%d %d %.0f %lld %s\n", report.depth, report.score,
                    game_.Clock.ElapsedSeconds * HundredthsPerSecond,
                    static_cast<long long>(report.nodes),
                    MoveListText(game_.GamePosition, report.moves, MaxPVMoves).c_str());
        std::fflush(stdout);
    } else if (report.kind == SearchReport::Kind::PonderLimit) {
        std::printf("Erk! Max search depth reached...\n");
        std::fflush(stdout);
        // PlayUserMove tests UserMove before it reads a line, so a legal move left here would be
        // played without being typed.
        game_.UserMove = Move{};
    }
}

}  // namespace tess
