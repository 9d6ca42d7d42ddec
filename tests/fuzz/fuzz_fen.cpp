// Fuzz target: the FEN readers of both boards, then every generator and the
// evaluation on whatever position the classic reader accepts, and a short
// perft and the FEN written back (in both castling notations) on whatever
// the strong board accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "board/attack.hpp"
#include "board/fen.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "board/position.hpp"
#include "eval/evaluate.hpp"
#include "strong/perft.hpp"
#include "strong/position.hpp"

namespace {

// The move stack and the evaluation's caches outlive one input, as they
// outlive one position in a game; both are large, so they live on the heap.
struct Engine {
    tess::MoveStack stack;
    tess::EvalState evals;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tess;
    static const std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    MoveStack& stack = engine->stack;
    const std::string fen(reinterpret_cast<const char*>(data), size);
    strong::Board board;
    if (board.FromFen(fen).empty()) {
        strong::Perft(board, 2);
        // Both castling notations read back to the same board.
        for (const auto notation :
             {strong::Board::CastlingNotation::XFen, strong::Board::CastlingNotation::Shredder}) {
            strong::Board again;
            if (!again.FromFen(board.ToFen(notation)).empty() || !(again == board)) std::abort();
        }
    }
    Position pos;
    if (!SetUpFromFen(pos, fen).empty()) return 0;
    stack.Ply = 1;
    GenOwnMoves(pos, stack);
    GenOppMoves(pos, stack);
    GenOwnCaptures(pos, stack);
    GenOppCaptures(pos, stack);
    GenOppQuiets(pos, stack);
    Evaluate(pos, stack, engine->evals, KeyLow(pos.HashKey), KeyHigh(pos.HashKey),
             KeyLow(pos.PawnHashKey), KeyHigh(pos.PawnHashKey));
    return 0;
}
