// Fuzz target: the FEN reader, then every generator and the evaluation on
// whatever position it accepts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/attack.hpp"
#include "board/fen.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "eval/evaluate.hpp"
#include "search/engine.hpp"

namespace {

bool Prepared = false;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tess;
    if (!Prepared) {
        ResetEngineState();
        Prepared = true;
    }
    const std::string fen(reinterpret_cast<const char*>(data), size);
    if (!SetUpFromFen(fen).empty()) return 0;
    Ply = 1;
    GenOwnMoves();
    GenOppMoves();
    GenOwnCaptures();
    GenOppCaptures();
    GenOppQuiets();
    Evaluate(KeyLow(HashKey), KeyHigh(HashKey), KeyLow(PawnHashKey), KeyHigh(PawnHashKey));
    return 0;
}
