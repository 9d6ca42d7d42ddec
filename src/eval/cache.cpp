// The evaluation and pawn caches: one entry per index, always replaced.
#include "eval/cache.hpp"

namespace tess {

namespace {

constexpr std::uint32_t CacheMask = CacheSize - 1;

// 1 and the value (sign-extended from 16 bits) when the entry holds the key.
int ProbeCache(const CacheTable& cache, std::uint32_t low, std::uint32_t high, int& value) {
    const std::uint32_t i = low & CacheMask;
    if (cache.low[i] != low || cache.high[i] != high) return 0;
    value = cache.value[i];
    return 1;
}

// Writes the key and the low 16 bits of the value; a value outside the 16-bit
// range wraps, as a 16-bit field does.
void StoreCache(CacheTable& cache, std::uint32_t low, std::uint32_t high, int value) {
    const std::uint32_t i = low & CacheMask;
    cache.low[i] = low;
    cache.high[i] = high;
    cache.value[i] = static_cast<std::int16_t>(value);
}

void ClearCache(CacheTable& cache) {
    cache.low.fill(0);
    cache.high.fill(0);
    cache.value.fill(0);
}

} // namespace

int ProbeEval(std::uint32_t low, std::uint32_t high, int& value) {
    return ProbeCache(EvalCache, low, high, value);
}

void StoreEval(std::uint32_t low, std::uint32_t high, int value) {
    StoreCache(EvalCache, low, high, value);
}

int ProbePawns(std::uint32_t low, std::uint32_t high, int& value) {
    return ProbeCache(PawnCache, low, high, value);
}

void StorePawns(std::uint32_t low, std::uint32_t high, int value) {
    StoreCache(PawnCache, low, high, value);
}

// Empties both caches (tests and the analysis tool start from fresh tables).
void ClearCaches() {
    ClearCache(EvalCache);
    ClearCache(PawnCache);
}

} // namespace tess
