// The game the GUI sets up with "position": its current position and the
// positions before it, all board-layer positions (the side to move is the
// engine in each).
#pragma once

#include <string>
#include <vector>

#include "board/history.hpp"
#include "board/position.hpp"

namespace tess::uci {

extern const char* const StartFen;

struct Game {
    Position current;
    // The positions of the game up to and including current, oldest first
    // (as many as the repetition test can look back at).
    std::vector<Position> positions;

    // The initial position, with no history.
    void Start();
    // Adds current to the positions.
    void Remember();
    // Reads a "position" line; on a bad FEN the game stays as it was, on an
    // illegal move it stays before that move. Problems are reported as
    // "info string" lines.
    void Set(const std::string& line);
};

}  // namespace tess::uci
