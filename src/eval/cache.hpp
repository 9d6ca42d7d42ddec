// Direct-mapped caches of finished evaluations and of pawn-structure sums.
#pragma once

#include <array>
#include <cstdint>

namespace tess {

constexpr int CacheBits = 18;
constexpr std::uint32_t CacheSize = 1u << CacheBits;

// One entry: the two key halves and the value, side by side so that a probe
// reads one cache line.
struct CacheEntry {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::int16_t value = 0;
};

struct CacheTable {
    std::array<CacheEntry, CacheSize> entries{};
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
// Asks the processor to start loading the cache entry of a key,
// ahead of the probe; changes nothing.
void PrefetchEval(std::uint32_t low);
void PrefetchPawns(std::uint32_t low);

}  // namespace tess
