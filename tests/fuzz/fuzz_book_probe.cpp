// Fuzz target: the book probe over an arbitrary compiled book.
#include "board/position.hpp"
#include "book/probe.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tess;
    fuzz::Prepare();
    if (size == 0) return 0;
    Position pos;
    // The low bit of the first byte picks the colour, and the colour picks the book file that
    // takes the remaining bytes: 0x03 gives 2 and "book.b".
    pos.EngineColor = (data[0] & 1) ? 2 : 1;
    fuzz::WriteFile(pos.EngineColor == 1 ? "book.w" : "book.b", data + 1, size - 1);
    SetUpBoard(pos);
    BuildPieceLists(pos);
    BookState book;
    Move move{};
    book.Probe(pos, move);
    return 0;
}
