// The strong search's static evaluation: material, piece placement,
// mobility, pawn structure, king safety, piece terms and threats, blended
// between middlegame and endgame by the material left.
#pragma once

#include <span>
#include <vector>

#include "strong/position.hpp"
#include "strong/score.hpp"

namespace tess::strong {

// Evaluations stay strictly inside +-EvalLimit, well clear of mate scores.
constexpr int EvalLimit = 10000;

// The position's value in centipawns for the side to move. Needs no state
// beyond the board and is safe to call from several threads at once.
int Evaluate(const Board& board);

// ------------------------------------------------ the tuner's view of it

// A named group of tuned weights of weights.hpp: its name there and its
// values in the order they are written. The placement tables are tuned as
// their written halves (files a-d, rank by rank).
struct WeightGroup {
    const char* name;
    const Score* values;
    int count;
};

// Every tuned group, in the order the tuned weights are numbered.
std::span<const WeightGroup> TunedWeightGroups();
// How many tuned weights there are (each an (mg, eg) pair).
int TunedWeightCount();

// How a position's evaluation is made of the tuned weights. The term not
// tuned (the kings' distance to passed pawns) is the part of total the uses
// do not explain.
struct EvalTrace {
    // For each tuned weight: its uses for White less its uses for Black.
    std::vector<int> uses = std::vector<int>(static_cast<std::size_t>(TunedWeightCount()));
    // The sum of every term before the phase blend, White's view.
    Score total;
    // The phase (0 .. 24: 24 is the middlegame) and the scale for drawish
    // material (out of 64) the evaluation applied.
    int phase = 0;
    int scale = 0;

    // Counts count uses of the tuned weight at weight (one of a group's
    // values); anything else is a fault of the evaluation's code.
    void Count(const Score* weight, int count);
    // Counts uses of the placement value of piece type t on square (White's
    // view).
    void CountPlacement(PieceType t, Square square, int count);
};

// Evaluate, with the uses of the tuned weights counted into trace.
int EvaluateTraced(const Board& board, EvalTrace& trace);

}  // namespace tess::strong
