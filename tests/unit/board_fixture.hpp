// Small helpers shared by the board-layer tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/fen.hpp"
#include "board/movegen.hpp"
#include "eval/tables.hpp"
#include "search/engine.hpp"

namespace tess::testing {

inline constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A fresh engine, then the FEN position (fails the test on a bad FEN).
inline void SetUp(const std::string& fen) {
    ResetEngineState();
    const std::string error = SetUpFromFen(fen);
    ASSERT_EQ(error, "") << fen;
}

using MoveSet = std::multiset<std::pair<int, int>>;

// The moves of the current ply's list from its base to last, inclusive.
inline std::vector<std::pair<int, int>> ListedMoves(int last) {
    std::vector<std::pair<int, int>> moves;
    for (int i = Ply * PlySlots; i <= last; ++i) moves.emplace_back(MoveFrom[i], MoveTo[i]);
    return moves;
}

}  // namespace tess::testing
