// The chances of winning, drawing and losing that a score stands for, as
// GUIs show them beside it (UCI's "wdl"): a model fitted to the results of
// the strong search's own self-play games (doc/wdl.md, tools/wdlfit.py).
#pragma once

#include "engine/request.hpp"
#include "strong/position.hpp"

namespace tess {

// Per mille, for the side the score is from; the three sum to 1000.
struct Wdl {
    int win = 0;
    int draw = 0;
    int loss = 0;
    bool operator==(const Wdl&) const = default;
};

// The material the model reads: pawn 1, knight and bishop 3, rook 5, queen
// 9, both sides counted (78 at the start).
int WdlMaterial(const strong::Board& board);

// The chances of the side a score is from with material on the board. A
// mate it gives is 1000/0/0, one it suffers (or has suffered) 0/0/1000.
Wdl WdlOf(const EngineScore& score, int material);

}  // namespace tess
