// Fuzz target: the start-up handshake fed arbitrary lines.
#include "driver/handshake.hpp"
#include "driver/input.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Prepare();
    fuzz::FeedInput(data, size);
    tess::TimePerMove = 0;
    tess::Increment = 0;
    tess::HardMode = 1;
    try {
        tess::RunHandshake();
    } catch (const tess::ProgramEnd&) {
    }
    if (tess::EngineColor != 1 && tess::EngineColor != 2) std::abort();
    tess::EngineColor = 1;
    return 0;
}
