// Setting up an engine-relative position from FEN text.
#pragma once

#include <string>

#include "board/position.hpp"

namespace tess {

// Reads FEN (placement, side to move, castling, en passant, optional clocks).
// The engine plays the side to move: EngineColor 1 for "w", 2 for "b", the
// board turned for Black, the mover's pieces get the Own codes. Sets pos.Board
// (frame OffBoard, cells 129 and 131 Empty), EngineMayCastle from the castling
// field letters of the engine's colour, the piece lists and
// the hash keys (the material tables are the caller's). Returns an empty
// string on success, else a description of what is wrong (the position is
// then unspecified). Checks: exactly one king
// per side, at most 16 pieces per side, no pawn on rank 1 or 8, the side not
// to move not in check.
std::string SetUpFromFen(Position& pos, const std::string& fen);

}  // namespace tess
