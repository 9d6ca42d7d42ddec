// Training positions for the network, packed small enough that millions
// fit in memory, and the readers that fill them from the data files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "strong/bitboard.hpp"
#include "strong/position.hpp"

namespace tess::strong {

// A position with its search score and game result, in 32 bytes.
struct PackedPosition {
    // The squares holding a piece, and their pieces in square order, two to
    // a byte (low nibble first).
    Bitboard occupied = 0;
    std::array<std::uint8_t, 16> pieces{};
    // The search's score in centipawns, White's view.
    std::int16_t score = 0;
    // The game's result from White's view in half points: 0, 1 or 2.
    std::uint8_t result = 0;
    Color sideToMove = White;

    // Packs board with a score and a result, both White's view (result 0,
    // 0.5 or 1).
    static PackedPosition Of(const Board& board, int score, double result);
    // Calls visit(piece, square) for each piece, in square order.
    template <class Visit>
    void ForEachPiece(Visit&& visit) const {
        Bitboard rest = occupied;
        for (int k = 0; rest; ++k) {
            const Square s = std::countr_zero(rest);
            rest &= rest - 1;
            visit(static_cast<Piece>((pieces[k / 2] >> (4 * (k % 2))) & 15), s);
        }
    }
};

// Reads one data file into positions (appended): the text lines
// "FEN | score | result" that datagen writes. Lines that are not such a
// line, or whose FEN the board refuses, are counted in skipped. Returns ""
// on success, else why the file could not be read. Uses up to threads
// threads to read the positions.
std::string ReadTrainingData(const std::string& path, std::vector<PackedPosition>& positions,
                             std::int64_t& skipped, int threads);

}  // namespace tess::strong
