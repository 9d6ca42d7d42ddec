// The strong search's network evaluation: 768 piece-square inputs seen from
// each side, one hidden layer of H neurons per side (one feature
// transformer, two accumulators), a squared clipped ReLU, one output.
//
// Everything here is integer arithmetic in a fixed order, so that every
// build (any compiler, processor or the browser) gives the same number for
// the same position and the search counts the same nodes everywhere.
//
// Quantisation: the feature transformer's weights and biases are the float
// weights times QA, so an accumulator holds QA * (the float sum) and the
// activation clamps it to [0, QA]; the output weights are the float weights
// times QB; the output bias is the float bias times QA * QB. The output
//   (sum of clamp(acc)^2 * w) / QA + bias
// is then the float output times QA * QB, and OutputScale turns the float
// output into centipawns.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "strong/bitboard.hpp"
#include "strong/position.hpp"

namespace tess::strong::nnue {

// Inputs: 2 (own, opponent) x 6 piece types x 64 squares, seen from one side.
constexpr int InputCount = 768;
// Hidden layer sizes the engine accepts: a multiple of HiddenStep up to
// MaxHidden (the accumulators are sized for the largest).
constexpr int HiddenStep = 16;
constexpr int MaxHidden = 512;
// Quantisation factors of the feature transformer and of the output layer.
constexpr int QA = 255;
constexpr int QB = 64;
// Centipawns per unit of the float network's output.
constexpr int OutputScale = 400;
// The largest size a float weight may have: the trainer clips to it. With
// QB = 64 an output weight stays within +-127, so that clamp * weight fits
// in 16 bits and a half's sum of MaxHidden / 2 terms in 32 bits; a
// feature weight stays within +-505, so that 32 pieces and a bias cannot
// overflow a 16-bit accumulator.
constexpr float WeightClip = 1.98f;

// The input of piece p on square s seen from colour view's side: its own
// pieces first, the board turned over for Black.
constexpr int FeatureIndex(Color view, Piece p, Square s) {
    const int side = ColorOf(p) == view ? 0 : 1;
    const Square seen = view == White ? s : Flip(s);
    return side * PieceTypeCount * SquareCount + TypeOf(p) * SquareCount + seen;
}

// A quantised network as the engine uses it.
struct Network {
    int hidden = 0;
    // InputCount rows of hidden weights, one row per input.
    std::vector<std::int16_t> featureWeights;
    std::vector<std::int16_t> featureBias;
    // 2 * hidden: the side to move's half first, then the opponent's.
    std::vector<std::int16_t> outputWeights;
    std::int32_t outputBias = 0;
};

// ----------------------------------------------------------- the file
//
// A network file, all numbers little-endian:
//   "TSLN" (4 bytes), version (u32), inputs (u32, 768), hidden (u32),
//   outputs (u32, 1), QA, QB, OutputScale (u32 each),
//   feature weights (i16, inputs x hidden, input by input),
//   feature biases (i16, hidden), output weights (i16, 2 x hidden),
//   output bias (i32),
//   checksum (u32: FNV-1a over every byte before it).
constexpr std::uint32_t FileVersion = 1;

// The file's bytes of a network.
std::vector<std::uint8_t> Serialize(const Network& net);
// Reads a network from a file's bytes: "" on success, else what is wrong
// (net is then untouched).
std::string Parse(std::span<const std::uint8_t> bytes, Network& net);
// Reads / writes a network file: "" on success, else what is wrong.
std::string LoadFile(const std::string& path, Network& net);
std::string SaveFile(const std::string& path, const Network& net);

// The network built into the programs.
std::shared_ptr<const Network> BuiltInNetwork();

// --------------------------------------------------------- inference

// The hidden layer's sums of a position seen from each side, indexed by
// colour.
struct Accumulator {
    alignas(64) std::array<std::array<std::int16_t, MaxHidden>, ColorCount> values;
};

// The pieces that a move changed: removed (piece, square) pairs, then
// added ones. Worked out from the boards before and after, so that it does
// not depend on how a move (castling, en passant) is encoded.
struct Change {
    static constexpr int MaxPieces = 4;
    std::array<Piece, MaxPieces> removedPiece{};
    std::array<Square, MaxPieces> removedSquare{};
    std::array<Piece, MaxPieces> addedPiece{};
    std::array<Square, MaxPieces> addedSquare{};
    int removed = 0;
    int added = 0;
};

// The piece sets of a board, enough to tell what a move changed.
struct PieceSets {
    std::array<Bitboard, ColorCount> byColor{};
    std::array<Bitboard, PieceTypeCount> byType{};

    static PieceSets Of(const Board& board);
    // The piece on s, or NoPiece.
    Piece On(Square s) const;
};

// What changed between two piece sets.
Change ChangeBetween(const PieceSets& before, const PieceSets& after);

// The accumulator of board worked out from nothing.
void Refresh(const Network& net, const Board& board, Accumulator& acc);
// to = from with change applied.
void Apply(const Network& net, const Accumulator& from, const Change& change, Accumulator& to);
// The network's evaluation in centipawns for side, the side to move.
int Output(const Network& net, const Accumulator& acc, Color side);
// The evaluation of a board from nothing (for tests and tools).
int Evaluate(const Network& net, const Board& board);

}  // namespace tess::strong::nnue
