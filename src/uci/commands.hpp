// The commands people type at a UCI prompt beside the protocol's own, each
// answered as engines commonly answer it: "go perft N", "d", "eval" and
// "bench".
#pragma once

#include <string>

#include "engine/engine.hpp"
#include "strong/position.hpp"

namespace tess::uci {

// "go perft N": each legal move of board with the leaves N plies below the
// root through it, then the total ("Nodes searched: T").
void SendPerft(const strong::Board& board, int depth, bool chess960);
// "d": the board drawn with White at the bottom, its FEN and its key.
void SendBoard(const strong::Board& board, bool chess960);
// "eval": the hand-written evaluation of board term by term (White's
// view, White's part less Black's), then the static evaluation engine's
// strong search uses (the network's, when it plays with one) for each side.
void SendEval(const strong::Board& board, const Engine& engine);
// "bench": the strong search's bench, as the program's "bench" argument
// runs it, on an engine of its own (the session's tables stay as they are).
void SendBench();

// The depth "go perft" takes at most (deeper counts take hours).
constexpr int MaxPerftDepth = 10;

}  // namespace tess::uci
