#include "search/analysis.hpp"

#include "board/fen.hpp"
#include "book/probe.hpp"
#include "search/engine.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"

namespace tess {

std::string SetUpAnalysis(const std::string& fen) {
    ResetEngineState();
    BookLife = 0;
    TimePerMove = UnlimitedSeconds;
    BaseMoveTime = UnlimitedSeconds;
    return SetUpFromFen(Pos, fen);
}

}  // namespace tess
