// What a game's own rules add to a search of its current position, for a
// front end that follows the game move by move: the castling right of each
// wing (the search keeps one flag for both), and the game's earlier
// positions a root move could repeat.
#pragma once

#include <vector>

#include "board/board.hpp"
#include "board/history.hpp"
#include "board/position.hpp"

namespace tess {

// The root moves a search of root may choose from: none (every move) when
// the engine's castling flag agrees with its rights on both wings, else
// every legal move, so that the castling whose right is gone is left out.
std::vector<Move> RootMovesByRights(const Position& root);

// Fills history for a search of line.back(): the positions of line with the
// opponent to move (every second one, counted back from the one before the
// root), turned to the engine's view, oldest first, as many as a repetition
// is looked for among and the newest included.
void FillRepetitions(const std::vector<Position>& line, GameHistory& history);

}  // namespace tess
