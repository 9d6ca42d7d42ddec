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
// Also fills the game's facts as written: CastlingRights from the letters,
// EnPassantCell, HalfmoveClock and FullmoveNumber.
std::string SetUpFromFen(Position& pos, const std::string& fen);

// A game's start from FEN, as a GUI gives it: SetUpFromFen, except that any
// square is taken in the en-passant field, castling rights whose king or
// rook is not on its square and an en-passant square no pawn has just
// passed are dropped, EngineMayCastle follows the rights kept, and a move
// number below 1 counts as 1. out is changed only on success.
std::string SetUpGameFromFen(Position& out, const std::string& fen);

// The FEN of pos in real squares, its side to move the engine's colour.
std::string WriteFen(const Position& pos);

// The FEN letter of the piece on a square (0 a1 .. 63 h8): upper case for
// White, lower case for Black; 0 for an empty square.
char PieceLetterAt(const Position& pos, int square);
// FEN's first field: the placement of the pieces.
std::string PlacementField(const Position& pos);

}  // namespace tess
