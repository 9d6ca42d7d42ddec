// Fresh start for analysing one position, shared by the analysis tool and
// the tests: no game behind the position, no book, no clock.
#pragma once

#include <string>

#include "board/position.hpp"

namespace tess {

// A fresh pos set up from FEN: "" on success, else what is
// wrong with it.
std::string SetUpAnalysis(Position& pos, const std::string& fen);

}  // namespace tess
