// Legal move generation for the strong search's board: all moves, captures
// only (for quiescence) or quiet moves only.
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "strong/move.hpp"
#include "strong/position.hpp"

namespace tess::strong {

// More than the most legal moves any position has (218).
constexpr int MaxMoves = 256;

// A fixed-size list of moves, filled by the generators.
class MoveList {
  public:
    void Add(Move m) { moves_[size_++] = m; }
    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Move operator[](int i) const { return moves_[i]; }
    // Exchanges the moves at two places (for picking moves in order).
    void Swap(int a, int b) { std::swap(moves_[a], moves_[b]); }
    const Move* begin() const { return moves_.data(); }
    const Move* end() const { return moves_.data() + size_; }
    // Whether m is in the list.
    bool Contains(Move m) const;

  private:
    std::array<Move, MaxMoves> moves_;
    int size_ = 0;
};

// Which moves a generator produces. Captures and quiet moves split the legal
// moves in two: a capture takes a piece (en passant and capturing
// promotions included); every other move is quiet (promotions by a push and
// castling included).
enum class GenKind { All, Captures, Quiets };

// Appends the legal moves of the given kind of the side to move.
template <GenKind Kind>
void GenerateLegal(const Board& board, MoveList& list);

// Appends every legal move of the side to move.
inline void GenerateMoves(const Board& board, MoveList& list) {
    GenerateLegal<GenKind::All>(board, list);
}
// Appends the legal captures of the side to move.
inline void GenerateCaptures(const Board& board, MoveList& list) {
    GenerateLegal<GenKind::Captures>(board, list);
}
// Appends the legal non-captures of the side to move.
inline void GenerateQuiets(const Board& board, MoveList& list) {
    GenerateLegal<GenKind::Quiets>(board, list);
}

// Whether m is a legal move of the side to move.
bool IsLegal(const Board& board, Move m);

// The legal move of the side to move written as text in MoveText's form
// (standard, or Chess960 with chess960), else no move. The standard form
// also takes castling written as the king taking its rook ("e1h1"), which
// names no other move; the Chess960 form takes only that.
Move FindMove(const Board& board, std::string_view text, bool chess960 = false);

// The legal castling of the side to move written "O-O" or "O-O-O" (also with
// zeros, and with a trailing check or mate sign), as xboard writes castling
// in Chess960; else no move.
Move FindCastlingMove(const Board& board, std::string_view text);

}  // namespace tess::strong
