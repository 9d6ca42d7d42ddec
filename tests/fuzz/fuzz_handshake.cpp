// Fuzz target: the start-up handshake fed arbitrary lines.
#include "driver/handshake.hpp"
#include "driver/input.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Prepare();
    fuzz::FeedInput(data, size);
    tess::Clock = tess::ConsoleClock{};
    tess::HardMode = 1;
    try {
        tess::RunHandshake();
    } catch (const tess::ProgramEnd&) {
    }
    if (tess::GamePosition.EngineColor != 1 && tess::GamePosition.EngineColor != 2) std::abort();
    tess::GamePosition.EngineColor = 1;
    return 0;
}
