// A game followed move by move in real squares, as a GUI gives it: squares
// and move text, legality (en passant included, which the engine's
// generators leave out), a move played for the side to move, and the board
// turned so that the side to move is again the engine.
//
// Squares here are numbered 0 to 63: a1 = 0, b1 = 1, ..., h1 = 7, a2 = 8,
// ..., h8 = 63. Positions are engine-relative as everywhere: the side to
// move is the engine (EngineColor), its pieces carry the Own codes, and the
// board is turned when it plays Black. None of these functions sets up or
// changes anything but the positions they are given.
#pragma once

#include <string>
#include <vector>

#include "board/board.hpp"
#include "board/position.hpp"

namespace tess {

constexpr int NoSquare = -1;

// The engine cell of a square for the engine playing engineColor, and back
// (NoSquare for a cell outside the playing area).
int CellOfSquare(int square, int engineColor);
int SquareOfCell(int cell, int engineColor);
// "e4" for square 28.
std::string SquareText(int square);

// One castling right in real squares.
struct GameCastling {
    int color;  // 1 White, 2 Black
    bool kingSide;
    int kingFrom, kingTo, rookFrom, rookTo;
};
GameCastling GameCastlingOf(int right);

// The other side becomes the engine: EngineColor changes, each cell c of the
// playing area moves to 119 - c, the Own and Opp codes change places, the
// en-passant cell turns with the board; EngineMayCastle follows the new
// engine's castling rights, the opponent's promotion piece is a queen, and
// the piece lists and keys are built afresh.
void TurnBoard(Position& pos);

// True when text ("e2e4", "e7e8n", castling as the king's move "e1g1") is a
// legal move of the side to move in pos. When it is, move (if given) gets
// the engine's form of it: two cells, or the engine's castling code in both
// fields.
bool IsLegalMoveText(const Position& pos, const std::string& text, Move* move = nullptr);

// The legal moves of the side to move in their engine form (two cells, or
// the engine's castling code in both fields): the generator's moves that do
// not leave the king attacked, the double steps beside an enemy pawn that
// the generator leaves out, en passant, and castling that keeps its right.
std::vector<Move> LegalMoves(const Position& pos);

// Plays text when it is a legal move in pos (castling rights, en-passant
// square and counters follow) and turns the board; false, pos unchanged,
// otherwise.
bool PlayMoveText(Position& pos, const std::string& text);

// The text of an engine move in pos (castling codes of either side by the
// squares of their king), with "q" for a pawn reaching the last rank; ""
// when no piece of the side to move stands on its from square.
std::string MoveTextOf(const Position& pos, Move move);

// Text of a line of moves from root, all engine-relative to root (so every
// second one is the opponent's), separated by one space. The line stops
// before the first move that is not legal where it stands: a line from the
// search may end in a move that loses the king, and one lengthened from the
// table may hold a stale move, and a GUI must never be shown either.
std::string LineTextOf(const Position& root, const Move* moves, int count);

// The text of reply after best in root (both engine-relative to root), ""
// when either is missing or not legal where it stands.
std::string ReplyTextOf(const Position& root, Move best, Move reply);

}  // namespace tess
