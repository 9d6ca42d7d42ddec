// Direct-mapped caches of finished evaluations and of pawn-structure sums.
#pragma once

#include <array>
#include <cstdint>

namespace tess {

constexpr int CacheBits = 18;
constexpr std::uint32_t CacheSize = 1u << CacheBits;

struct CacheTable {
    std::array<std::uint32_t, CacheSize> low{};
    std::array<std::uint32_t, CacheSize> high{};
    std::array<std::int16_t, CacheSize> value{};
};

inline namespace cache_state {
// Evaluate results keyed by HashKey.
inline CacheTable EvalCache;
// EvaluatePawns sums keyed by PawnHashKey.
inline CacheTable PawnCache;
}  // namespace cache_state

// 1 and the value when the entry holds exactly this key, else 0.
int ProbeEval(std::uint32_t low, std::uint32_t high, int& value);
// Always replaces; keeps the low 16 bits of value.
void StoreEval(std::uint32_t low, std::uint32_t high, int value);
int ProbePawns(std::uint32_t low, std::uint32_t high, int& value);
void StorePawns(std::uint32_t low, std::uint32_t high, int value);
void ClearCaches();

}  // namespace tess
