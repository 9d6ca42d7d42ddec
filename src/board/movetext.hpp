// Moves as text: the coordinate text of a move ("e2e4") and its reading back,
// castling in its written forms, a move applied to the board as the user (or
// a book line) gives it, the opponent's move list that a text is read
// against, and the text signature of a position.
//
// The user always writes real squares; when the engine plays Black the
// squares are turned by 180 degrees on the way in and on the way out.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "board/board.hpp"
#include "board/movegen.hpp"
#include "board/position.hpp"

namespace tess {

// A signature holds at most 79 characters and its terminator.
constexpr int SignatureSize = 80;

// A move's text, held by value ("e2e4", "e7e8", "?").
struct MoveText {
    char text[8] = {};
    const char* c_str() const { return text; }
};

// Text of a move for pos.EngineColor ("e2e4", "?" for from 0; castling
// codes by the colour they belong to).
MoveText MoveToText(const Position& pos, int from, int to);
// The thinking line's text of moves from pos: each move's MoveToText and a
// space, at most maxMoves of them, ending before a move from 0.
std::string MoveListText(const Position& pos, const std::vector<Move>& moves,
                         std::size_t maxMoves);

// Reads the move written at the start of text, in the engine's orientation:
// castling forms ("O-O", "o-o-o", ...) and, while that castling is in
// OppMoveList, the king's two-square text give the opponent's castling code
// in both fields; otherwise the first four characters are taken as two
// squares without validation (a shorter text gives (0, 0)). Sets
// OppPromotionPiece from the fifth character (a queen unless "r", "b" or "n").
void ReadMoveText(Position& pos, const char* text, int& from, int& to);

// Plays a move on Board only, with the promotion rules and castling of
// either side (engine castling also clears EngineMayCastle). Lists, king
// squares and keys are the caller's.
void ApplyUserMove(Position& pos, int from, int to);

// Rebuilds the piece lists and fills OppMoveList with the opponent's moves
// (no legality test, no en passant) and the castling moves whose king and
// rook stand at home with empty cells between them.
void BuildOppMoveList(Position& pos, MoveStack& ms);
// True when move is an entry of OppMoveList.
bool IsListedOppMove(const Position& pos, Move move);

// Writes the signature of the current Board into out (SignatureSize chars):
// "%", then each occupied playing cell as its distance from the previous one
// and the letter of its piece code plus 64.
void PositionSignature(const Position& pos, char* out);
// Empties the playing cells and places the pieces of a signature.
void SetUpFromSignature(Position& pos, const char* signature);

}  // namespace tess
