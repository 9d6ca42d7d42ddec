// Positions of the UCI front end: FEN text, moves in long algebraic form,
// the game's earlier positions, and the way between the GUI's squares and
// the engine's own board (which always has the side to move at the bottom).
//
// Squares here are numbered 0 to 63: a1 = 0, b1 = 1, ..., h1 = 7, a2 = 8,
// ..., h8 = 63. The board holds FEN letters ('P' a white pawn, 'k' a black
// king) and '.' for an empty square.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "board/board.hpp"

namespace tess::uci {

constexpr int NoSquare = -1;
constexpr int BoardSquares = 64;

// Castling rights, indices into Position::castling.
enum CastlingRight : int { WhiteShort = 0, WhiteLong = 1, BlackShort = 2, BlackLong = 3 };

using Placement = std::array<char, BoardSquares>;

struct Position {
    Placement board{};
    bool whiteToMove = true;
    std::array<bool, 4> castling{};
    // The square a pawn passed over on the last move (an en-passant target).
    int enPassant = NoSquare;
    int halfmoveClock = 0;
    int fullmoveNumber = 1;
};

extern const char* const StartFen;

// Reads FEN fields (placement, side to move, and optionally castling, en
// passant and the two counters). "" on success, else what is wrong; out is
// changed only on success. Castling rights whose king or rook is not on its
// square, and an en-passant square no pawn could have passed, are dropped.
std::string ReadFen(const std::string& fen, Position& out);
std::string FenOf(const Position& position);

// Sets the position up on the engine's board with the side to move as the
// engine (board turned for Black). False only for a position the engine
// cannot hold, which ReadFen never lets through.
bool SetUpForEngine(const Position& position);

// Plays a move given in long algebraic form ("e2e4", "e7e8n", castling as
// the king's move "e1g1") when it is legal in position; false (position
// unchanged) otherwise.
bool PlayMoveText(Position& position, const std::string& text);

// Engine cell of a square when the engine plays White (engineWhite) or
// Black, and back (NoSquare for a cell outside the playing area).
int EngineCell(int square, bool engineWhite);
int SquareOfCell(int cell, bool engineWhite);

// The long algebraic text of an engine-relative move (castling codes
// included) played in position, with "q" for a pawn reaching the last rank;
// "" when the move cannot be played there.
std::string MoveTextOf(const Position& position, Move move);
// Text of a line of moves from position (each followed by nothing; moves
// separated by one space), stopping before the first move that cannot be
// played. The moves are engine-relative to position's side to move.
std::string LineTextOf(const Position& position, const Move* moves, int count);

// Piece placements of the engine's board for a position seen from the side
// that the engine plays: the engine's piece codes, indexed by square.
using EnginePlacement = std::array<int, BoardSquares>;
EnginePlacement EnginePlacementOf(const Placement& board, bool engineWhite);
// True when the engine's Board holds exactly placement.
bool BoardEquals(const EnginePlacement& placement, bool engineWhite);

}  // namespace tess::uci
