// Zobrist position keys from a fixed-seed additive lagged-Fibonacci generator.
// The generator, its seed and the drawing order are part of the compiled-book
// format: a compiled book stores low key halves and must stay valid.
#pragma once

#include <array>
#include <cstdint>

#include "board/position.hpp"

namespace tess {

constexpr std::uint32_t KeyLow(std::uint64_t key) { return static_cast<std::uint32_t>(key); }
constexpr std::uint32_t KeyHigh(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
constexpr std::uint64_t MakeKey(std::uint32_t low, std::uint32_t high) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// The key generator: an additive lagged-Fibonacci generator over a circular
// window of 55 words, started from a fixed seed. A fresh generator always
// yields the same words.
class KeyGenerator {
  public:
    KeyGenerator();
    // The next 32-bit word.
    std::uint32_t NextWord();
    // The next 64-bit number: low half first, then high half.
    std::uint64_t NextPair();

  private:
    std::array<std::uint32_t, 55> y_;
    int j_;
    int k_;
};

// Random numbers by piece code and square, drawn once at start-up from a
// fresh generator: codes 9-14 then 17-22, squares 21-98, 1,872 words. Rows of
// non-pieces are all zero.
extern const std::array<std::array<std::uint64_t, 128>, 24> ZobristTable;

// Recomputes pos.HashKey and pos.PawnHashKey from pos.Board.
void ComputeHashKeys(Position& pos);

}  // namespace tess
