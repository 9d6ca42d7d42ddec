// Fuzz target: the book probe over an arbitrary compiled book.
#include "book/probe.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tess;
    fuzz::Prepare();
    if (size == 0) return 0;
    EngineColor = (data[0] & 1) ? 2 : 1;
    fuzz::WriteFile(EngineColor == 1 ? "book.w" : "book.b", data + 1, size - 1);
    SetUpBoard();
    BuildPieceLists();
    BookLife = 2;
    Move move{};
    ProbeBook(move);
    return 0;
}
