// Fuzz target: the book probe over an arbitrary compiled book.
#include "book/probe.hpp"
#include "fuzz_support.hpp"
#include "search/state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tess;
    fuzz::Prepare();
    if (size == 0) return 0;
    Pos.EngineColor = (data[0] & 1) ? 2 : 1;
    fuzz::WriteFile(Pos.EngineColor == 1 ? "book.w" : "book.b", data + 1, size - 1);
    SetUpBoard(Pos);
    BuildPieceLists(Pos);
    BookLife = 2;
    Move move{};
    ProbeBook(Pos, move);
    return 0;
}
