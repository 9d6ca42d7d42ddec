// The game as the xboard front end follows it: its positions from the start
// (or the position set up), the moves between them, and how it has ended.
#pragma once

#include <string>
#include <vector>

#include "board/history.hpp"
#include "board/position.hpp"

namespace tess::xboard {

class Game {
  public:
    Game() { Start(); }

    // The initial position, no moves.
    void Start();
    // A position from FEN; on a bad one, the error and the game unchanged.
    std::string SetUp(const std::string& fen);
    // Plays text ("e2e4", "e7e8q", castling as the king's move) when it is
    // legal for the side to move; false, and nothing played, otherwise.
    bool Play(const std::string& text);
    // Takes back up to count moves; false when there were fewer.
    bool TakeBack(int count);

    const Position& Current() const { return positions_.back(); }
    // 1 White to move, 2 Black.
    int SideToMove() const { return Current().EngineColor; }
    // Moves of color (1 White) played since the start or the set-up.
    int MovesOf(int color) const;
    int MovesPlayed() const { return static_cast<int>(positions_.size()) - 1; }
    // The positions up to and including the current one.
    const std::vector<Position>& Line() const { return positions_; }
    // The repetitions a search of the current position must see.
    void FillHistory(GameHistory& history) const;
    // "" while the game goes on; else the result with its reason, as the
    // protocol claims it ("1-0 {White mates}").
    std::string Ending() const;

  private:
    std::vector<Position> positions_;
};

}  // namespace tess::xboard
