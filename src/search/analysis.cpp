/*
 * Resets a position, then loads FEN.
 */
#include "search/analysis.hpp"

#include "board/fen.hpp"

namespace tess {

std::string SetUpAnalysis(Position& pos, const std::string& fen) {
    // The old position is lost even if FEN fails.
    pos = Position{};
    return SetUpFromFen(pos, fen);
}

}  // namespace tess
