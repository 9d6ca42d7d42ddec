// The reset of the engine's core.
#include "search/engine.hpp"

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "board/movetext.hpp"
#include "book/location.hpp"
#include "book/probe.hpp"
#include "eval/cache.hpp"
#include "eval/tables.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/ttable.hpp"

namespace tess {

void ResetEngineState() {
    // The working position, move stack and evaluation state.
    Pos = Position{};
    ResetMoveStack(Stack);
    Evals.PieceValue = StartPieceValue;
    Evals.EndgameFlag = 0;
    ClearEvalCaches();
    // Book.
    ResetBookState();
    ResetBookFiles();
    // Search.
    ResetSearchState();
    ResetSearchLimits();
    ClearTranspositionTable();
    InstallSearchControl(nullptr);
}

}  // namespace tess
