// The game the GUI sets up with "position": where it began and its moves,
// on the full-rules board.
#pragma once

#include <string>

#include "engine/request.hpp"

namespace tess::uci {

struct Game {
    ChessGame chess;
    // A refused "position" leaves no position to play until a good one
    // comes: why is then the reason.
    bool valid = true;
    std::string why;

    // The initial position, with no history.
    void Start();
    // Reads a "position" line (castling moves in Chess960's form when
    // chess960 is set). A bad FEN, or a line longer than the reader holds
    // (tooLong), leaves no position; an illegal move leaves the game before
    // that move. Problems are reported as "info string" lines.
    void Set(const std::string& line, bool tooLong, bool chess960);
};

}  // namespace tess::uci
