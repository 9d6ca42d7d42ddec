// Fuzz target: the start-up handshake fed arbitrary lines.
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Prepare();
    tess::ConsoleGame& game = fuzz::Game();
    fuzz::FeedInput(game, data, size);
    // One game object serves every input, so the clock, the mode and, at the end, the colour are
    // put back lest one input colour the next.
    game.Clock = tess::ConsoleClock{};
    game.HardMode = 1;
    try {
        game.RunHandshake();
    } catch (const tess::ProgramEnd&) {
    }
    if (game.GamePosition.EngineColor != 1 && game.GamePosition.EngineColor != 2) std::abort();
    game.GamePosition.EngineColor = 1;
    return 0;
}
