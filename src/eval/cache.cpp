// The evaluation and pawn caches: one entry per index, always replaced.
#include "eval/cache.hpp"

namespace tess {

namespace {

constexpr std::uint32_t CacheMask = CacheSize - 1;

// 1 and the value (sign-extended from 16 bits) when the entry holds the key.
int ProbeCache(const CacheTable& cache, std::uint32_t low, std::uint32_t high, int& value) {
    const CacheEntry& e = cache.entries[low & CacheMask];
    if (e.low != low || e.high != high) return 0;
    value = e.value;
    return 1;
}

// Writes the key and the low 16 bits of the value; a value outside the 16-bit
// range wraps, as a 16-bit field does.
void StoreCache(CacheTable& cache, std::uint32_t low, std::uint32_t high, int value) {
    CacheEntry& e = cache.entries[low & CacheMask];
    e.low = low;
    e.high = high;
    e.value = static_cast<std::int16_t>(value);
}

void ClearCache(CacheTable& cache) { cache.entries.fill(CacheEntry{}); }

}  // namespace

int ProbeEval(std::uint32_t low, std::uint32_t high, int& value) {
    return ProbeCache(EvalCache, low, high, value);
}

void StoreEval(std::uint32_t low, std::uint32_t high, int value) {
    StoreCache(EvalCache, low, high, value);
}

int ProbePawns(std::uint32_t low, std::uint32_t high, int& value) {
    return ProbeCache(PawnCache, low, high, value);
}

void PrefetchEval(std::uint32_t low) { __builtin_prefetch(&EvalCache.entries[low & CacheMask]); }
void PrefetchPawns(std::uint32_t low) { __builtin_prefetch(&PawnCache.entries[low & CacheMask]); }

void StorePawns(std::uint32_t low, std::uint32_t high, int value) {
    StoreCache(PawnCache, low, high, value);
}

// Empties both caches (tests and the analysis tool start from fresh tables).
void ClearCaches() {
    ClearCache(EvalCache);
    ClearCache(PawnCache);
}

}  // namespace tess
