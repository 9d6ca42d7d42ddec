// Fuzz target: the book compiler over an arbitrary "book.txt", then a probe
// of what it wrote.
#include <cstdio>

#include "board/position.hpp"
#include "book/compiler.hpp"
#include "book/probe.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tess;
    fuzz::Prepare();
    if (size == 0) return 0;
    Position pos;
    pos.EngineColor = (data[0] & 1) ? 2 : 1;
    fuzz::WriteFile("book.txt", data + 1, size - 1);
    std::remove("book.w");
    std::remove("book.b");
    SetUpBoard(pos);
    CompileBook(BookFiles{}, pos.EngineColor);
    BuildPieceLists(pos);
    BookState book;
    Move move{};
    book.Probe(pos, move);
    return 0;
}
