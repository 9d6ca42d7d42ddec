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

// One direct-mapped cache: one entry per index, always replaced.
class CacheTable {
  public:
    // 1 and the value (sign-extended from 16 bits) when the entry holds
    // exactly this key, else 0.
    int Probe(std::uint32_t low, std::uint32_t high, int& value) const {
        const CacheEntry& e = entries_[low & Mask];
        if (e.low != low || e.high != high) return 0;
        value = e.value;
        return 1;
    }
    // Writes the key and the low 16 bits of the value; a value outside the
    // 16-bit range wraps, as a 16-bit field does.
    void Store(std::uint32_t low, std::uint32_t high, int value) {
        CacheEntry& e = entries_[low & Mask];
        e.low = low;
        e.high = high;
        e.value = static_cast<std::int16_t>(value);
    }
    // Asks the processor to start loading the entry of a key, ahead of the
    // probe; changes nothing.
    void Prefetch(std::uint32_t low) const { __builtin_prefetch(&entries_[low & Mask]); }
    void Clear() { entries_.fill(CacheEntry{}); }

  private:
    static constexpr std::uint32_t Mask = CacheSize - 1;
    std::array<CacheEntry, CacheSize> entries_{};
};

}  // namespace tess
