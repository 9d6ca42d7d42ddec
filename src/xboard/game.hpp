// The game as the xboard front end follows it: where it began (the start or
// the position set up), the moves since, and how it has ended, on the
// full-rules board.
#pragma once

#include <string>

#include "engine/request.hpp"

namespace tess::xboard {

class Game {
  public:
    Game() { Start(); }

    // The initial position, no moves.
    void Start();
    // A position from FEN; on a bad one, the error and the game unchanged.
    std::string SetUp(const std::string& fen);
    // Plays text ("e2e4", "e7e8q", castling as the king's move, or in
    // Chess960 as the king taking its rook, or "O-O" / "O-O-O") when it is a
    // legal move of the side to move; false, and nothing played, otherwise.
    bool Play(const std::string& text, bool chess960);
    // The legal move text writes, else no move.
    strong::Move MoveOf(const std::string& text, bool chess960) const;
    // Takes back up to count moves; false when there were fewer.
    bool TakeBack(int count) { return chess_.TakeBack(count); }

    const strong::Board& Current() const { return chess_.Current(); }
    const ChessGame& Chess() const { return chess_; }
    // 1 White to move, 2 Black.
    int SideToMove() const { return Current().SideToMove() == strong::White ? 1 : 2; }
    // Moves of color (1 White) played since the start or the set-up.
    int MovesOf(int color) const;
    int MovesPlayed() const { return static_cast<int>(chess_.Moves().size()); }
    // "" while the game goes on; else the result with its reason, as the
    // protocol claims it ("1-0 {White mates}").
    std::string Ending() const;

  private:
    ChessGame chess_;
};

}  // namespace tess::xboard
