// Transposition table: 2^18 buckets of two slots.
#pragma once

#include <array>
#include <cstdint>

namespace tess {

enum BoundKind : int { BoundNone = 0, BoundExact = 1, BoundUpper = 2, BoundLower = 3 };

constexpr int TTBits = 18;
constexpr std::uint32_t TTSize = 1u << TTBits;

// One bucket. Slot 0 keeps the entry of greater remaining depth, slot 1 takes
// whatever is stored last. Scores are from the engine's side and already
// clamped to the window they were found in; depth is NominalDepth - Ply at
// the store; side is 1 for an engine-to-move store, 2 for opponent-to-move.
struct TTBucket {
    std::array<std::uint32_t, 2> keyLow;
    std::array<std::uint32_t, 2> keyHigh;
    std::array<std::uint8_t, 2> bound;
    std::array<std::int16_t, 2> score;
    std::array<std::int8_t, 2> depth;
    std::array<std::uint8_t, 2> side;
    std::array<std::uint8_t, 2> from;
    std::array<std::uint8_t, 2> to;
};

inline namespace ttable_state {
inline std::array<TTBucket, TTSize> TranspositionTable{};
}  // namespace ttable_state

// Engine to move: bucket (low + 1) mod 2^18, side 1.
void StoreOwnEntry(std::uint32_t low, std::uint32_t high, int from, int to, int alpha, int beta,
                   int score);
// Opponent to move: bucket (low + 2) mod 2^18, side 2. Note the window order.
void StoreOppEntry(std::uint32_t low, std::uint32_t high, int from, int to, int beta, int alpha,
                   int score);
// 0 or the bound kind; score only with a nonzero result; the stored move also
// when the entry is too shallow.
int ProbeOwnEntry(std::uint32_t low, std::uint32_t high, int& score, int& from, int& to);
int ProbeOppEntry(std::uint32_t low, std::uint32_t high, int& score, int& from, int& to);
void RemoveOwnEntry(std::uint32_t low, std::uint32_t high);
void RemoveOppEntry(std::uint32_t low, std::uint32_t high);
void ClearTranspositionTable();
// Asks the processor to start loading the bucket that a probe for the engine
// (the opponent) to move will read; changes nothing.
void PrefetchOwnEntry(std::uint32_t low);
void PrefetchOppEntry(std::uint32_t low);

}  // namespace tess
