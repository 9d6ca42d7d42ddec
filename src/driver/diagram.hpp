// The console's "board" command: the game's position as a diagram.
#pragma once

#include <string>

#include "board/position.hpp"

namespace tess {

// The position of the console game with the user to move, drawn from the
// user's side: eight ranks of pieces (letters as in FEN, "." for an empty
// square, or chess symbols when unicode), the files below, then the side to
// move with the move number, and the FEN. The console game keeps no
// en-passant square and no fifty-move count, so the FEN has "-" and 0 there;
// a castling right is shown while king and rook stand on their squares
// (and, for the engine, while it may still castle).
std::string BoardDiagram(const Position& pos, int fullmoveNumber, bool unicode);

}  // namespace tess
