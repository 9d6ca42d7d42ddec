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
#include "search/state.hpp"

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
    if (!SetUpFromFen(Pos, fen).empty()) return 0;
    Stack.Ply = 1;
    GenOwnMoves(Pos, Stack);
    GenOppMoves(Pos, Stack);
    GenOwnCaptures(Pos, Stack);
    GenOppCaptures(Pos, Stack);
    GenOppQuiets(Pos, Stack);
    Evaluate(Pos, Stack, Evals, KeyLow(Pos.HashKey), KeyHigh(Pos.HashKey), KeyLow(Pos.PawnHashKey),
             KeyHigh(Pos.PawnHashKey));
    return 0;
}
