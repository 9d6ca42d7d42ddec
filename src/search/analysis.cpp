#include "search/analysis.hpp"

#include "board/fen.hpp"
#include "search/engine.hpp"

namespace tess {

std::string SetUpAnalysis(Position& pos, const std::string& fen) {
    ResetEngineState();
    pos = Position{};
    return SetUpFromFen(pos, fen);
}

}  // namespace tess
