// Zobrist position keys from a fixed-seed additive lagged-Fibonacci generator.
// The generator, its seed and the drawing order are part of the compiled-book
// format: a compiled book stores low key halves and must stay valid.
#pragma once

#include <array>
#include <cstdint>

namespace tess {

constexpr std::uint32_t KeyLow(std::uint64_t key) { return static_cast<std::uint32_t>(key); }
constexpr std::uint32_t KeyHigh(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
constexpr std::uint64_t MakeKey(std::uint32_t low, std::uint32_t high) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

inline namespace zobrist_state {
// Random numbers by piece code and square; rows of non-pieces are all zero.
inline std::array<std::array<std::uint64_t, 128>, 24> ZobristTable{};
// Key over all pieces, and key over the pawns of both sides.
inline std::uint64_t HashKey = 0;
inline std::uint64_t PawnHashKey = 0;
}  // namespace zobrist_state

// The generator's next 32-bit word (seeded on the first call, never reset).
std::uint32_t NextKeyWord();
// Next 64-bit number: low half first, then high half.
std::uint64_t NextKeyPair();
// Fills ZobristTable: codes 9-14 then 17-22, squares 21-98, 1,872 words.
void InitZobristTable();
// Recomputes HashKey and PawnHashKey from Board.
void ComputeHashKeys();
// Restarts the generator from its seed and clears the table and the keys.
void ResetZobristState();

}  // namespace tess
