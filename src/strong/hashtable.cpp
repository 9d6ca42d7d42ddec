// The strong search's transposition table.
#include "strong/hashtable.hpp"

#include <new>

namespace tess::strong {

namespace {

// Data word layout: move in bits 0-15, score 16-31, eval 32-47 (both as
// signed 16-bit values), depth 48-55 (biased by DepthBias so that the
// quiescence's negative depths fit), bound 56-57, generation 58-63.
constexpr int DepthBias = 16;

std::uint64_t Pack(Move move, int score, int eval, int depth, Bound bound, std::uint8_t gen) {
    return std::uint64_t{move.Bits()} |
           std::uint64_t{static_cast<std::uint16_t>(static_cast<std::int16_t>(score))} << 16 |
           std::uint64_t{static_cast<std::uint16_t>(static_cast<std::int16_t>(eval))} << 32 |
           std::uint64_t{static_cast<std::uint8_t>(depth + DepthBias)} << 48 |
           std::uint64_t{bound} << 56 | std::uint64_t{gen} << 58;
}

Move MoveOf(std::uint64_t d) { return Move::FromBits(static_cast<std::uint16_t>(d)); }
int ScoreOf(std::uint64_t d) { return static_cast<std::int16_t>(d >> 16); }
int EvalOf(std::uint64_t d) { return static_cast<std::int16_t>(d >> 32); }
int DepthOf(std::uint64_t d) { return static_cast<int>((d >> 48) & 0xFF) - DepthBias; }
Bound BoundOf(std::uint64_t d) { return static_cast<Bound>((d >> 56) & 3); }
std::uint8_t GenerationOf(std::uint64_t d) { return static_cast<std::uint8_t>(d >> 58); }

}  // namespace

HashTable::HashTable() { Resize(1); }

bool HashTable::Resize(std::size_t megabytes) {
    std::size_t buckets = 1;
    while (buckets * 2 * BucketBytes <= (megabytes << 20)) buckets *= 2;
    std::unique_ptr<Bucket[]> fresh(new (std::nothrow) Bucket[buckets]);
    if (!fresh) return false;
    buckets_ = std::move(fresh);
    mask_ = buckets - 1;
    generation_ = 0;
    return true;
}

void HashTable::Clear() {
    for (std::size_t i = 0; i <= mask_; ++i) {
        for (Slot& s : buckets_[i].slot) {
            s.check.store(0, std::memory_order_relaxed);
            s.data.store(0, std::memory_order_relaxed);
        }
    }
    generation_ = 0;
}

int HashTable::HashFull() const {
    const std::size_t buckets = std::min<std::size_t>(mask_ + 1, 250);
    int used = 0;
    for (std::size_t i = 0; i < buckets; ++i) {
        for (const Slot& s : buckets_[i].slot) {
            const std::uint64_t d = s.data.load(std::memory_order_relaxed);
            if (BoundOf(d) != NoBound && GenerationOf(d) == generation_) ++used;
        }
    }
    return static_cast<int>(used * 1000 / (buckets * Slots));
}

bool HashTable::Probe(Key key, TableEntry& entry) const {
    const Bucket& b = buckets_[key & mask_];
    for (const Slot& s : b.slot) {
        const std::uint64_t d = s.data.load(std::memory_order_relaxed);
        if ((s.check.load(std::memory_order_relaxed) ^ d) != key || BoundOf(d) == NoBound)
            continue;
        entry.move = MoveOf(d);
        entry.score = ScoreOf(d);
        entry.eval = EvalOf(d);
        entry.depth = DepthOf(d);
        entry.bound = BoundOf(d);
        return true;
    }
    return false;
}

void HashTable::Store(Key key, Move move, int score, int eval, int depth, Bound bound) {
    Bucket& b = buckets_[key & mask_];
    Slot* target = nullptr;
    int worst = 0;
    for (Slot& s : b.slot) {
        const std::uint64_t d = s.data.load(std::memory_order_relaxed);
        if ((s.check.load(std::memory_order_relaxed) ^ d) == key && BoundOf(d) != NoBound) {
            // The same position: keep a deeper result of this search unless
            // the new one is exact.
            if (bound != ExactBound && GenerationOf(d) == generation_ && DepthOf(d) > depth + 3)
                return;
            if (!move) move = MoveOf(d);
            target = &s;
            break;
        }
        // Otherwise replace the entry worth least: empty, old, or shallow.
        const int age = (generation_ - GenerationOf(d)) & GenerationMask;
        const int worth = BoundOf(d) == NoBound ? -1000 : DepthOf(d) - 8 * age;
        if (target == nullptr || worth < worst) {
            target = &s;
            worst = worth;
        }
    }
    const std::uint64_t d = Pack(move, score, eval, depth, bound, generation_);
    target->data.store(d, std::memory_order_relaxed);
    target->check.store(key ^ d, std::memory_order_relaxed);
}

}  // namespace tess::strong
