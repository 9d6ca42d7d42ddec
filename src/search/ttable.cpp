// The transposition table.
#include "search/ttable.hpp"

#include <algorithm>
#include <limits>
#include <new>

#include "board/keys.hpp"

namespace tess {

namespace {

// One slot's entry, unpacked.
struct Entry {
    int bound = BoundNone;
    int score = 0;
    int depth = 0;
    int side = 0;
    int from = 0;
    int to = 0;
};

// The packed word: bound in bits 0-7, score (16 bits) 8-23, depth (8 bits)
// 24-31, side 32-39, from 40-47, to 48-55. Score and depth keep their low
// bits, as 16-bit and 8-bit fields do.
constexpr int ScoreShift = 8;
// The shift leaves depth one signed byte: -128 to 127 survive a round trip, while 200 would come
// back as -56.
constexpr int DepthShift = 24;
constexpr int SideShift = 32;
constexpr int FromShift = 40;
constexpr int ToShift = 48;
constexpr std::uint64_t ByteMask = 0xff;
constexpr std::uint64_t WordMask = 0xffff;

// Score and depth are narrowed to unsigned fields before widening. A negative score cast straight
// to 64 bits would sign-extend and set every field above it; -5 instead becomes 0xFFFB and stays
// within its 16 bits.
std::uint64_t Pack(const Entry& e) {
    return (static_cast<std::uint64_t>(e.bound) & ByteMask) |
           (static_cast<std::uint64_t>(static_cast<std::uint16_t>(e.score)) << ScoreShift) |
           (static_cast<std::uint64_t>(static_cast<std::uint8_t>(e.depth)) << DepthShift) |
           ((static_cast<std::uint64_t>(e.side) & ByteMask) << SideShift) |
           ((static_cast<std::uint64_t>(e.from) & ByteMask) << FromShift) |
           ((static_cast<std::uint64_t>(e.to) & ByteMask) << ToShift);
}

Entry Unpack(std::uint64_t w) {
    Entry e;
    e.bound = static_cast<int>(w & ByteMask);
    // The signed cast restores the sign that Pack flattened: 0xFFFB reads as -5 again.
    e.score = static_cast<std::int16_t>((w >> ScoreShift) & WordMask);
    e.depth = static_cast<std::int8_t>((w >> DepthShift) & ByteMask);
    e.side = static_cast<int>((w >> SideShift) & ByteMask);
    e.from = static_cast<int>((w >> FromShift) & ByteMask);
    e.to = static_cast<int>((w >> ToShift) & ByteMask);
    return e;
}

// Neither side maps to 0, so a zeroed slot matches no side in Probe, and a stored entry's data
// word is never 0, which HashFull relies on.
constexpr int SideByte(TranspositionTable::Mover m) {
    return m == TranspositionTable::Mover::Engine ? 1 : 2;
}

constexpr auto Relaxed = std::memory_order_relaxed;

}  // namespace

// buckets must be a power of two: only then does buckets - 1 have all its low bits set and work as
// an index mask.
TranspositionTable::TranspositionTable(std::size_t buckets)
    : buckets_(new Bucket[buckets]), mask_(buckets - 1) {}

// On failure the old table stays in place with its entries. On success the entries are dropped,
// not rehashed, and the old array is freed, so no search may be running.
bool TranspositionTable::Resize(std::size_t buckets) {
    if (buckets == 0 || buckets > std::numeric_limits<std::size_t>::max() / sizeof(Bucket))
        return false;
    Bucket* fresh = new (std::nothrow) Bucket[buckets];
    if (fresh == nullptr) return false;
    buckets_.reset(fresh);
    mask_ = buckets - 1;
    return true;
}

// Rounds down to a power of two, as the mask needs: room for 100 buckets gives 64, and 0 megabytes
// still gives 1.
std::size_t TranspositionTable::BucketsFor(std::size_t megabytes) {
    const std::size_t wanted = (megabytes << 20) / TTBucketBytes;
    std::size_t buckets = 1;
    while (buckets * 2 <= wanted) buckets *= 2;
    return buckets;
}

// Fill in thousandths, estimated from the first buckets alone to keep reports cheap: 250 used of
// 1000 sampled slots gives 250.
int TranspositionTable::HashFull() const {
    const std::size_t buckets = std::min(Buckets(), TTFullSampleSlots / 2);
    std::size_t used = 0;
    for (std::size_t i = 0; i < buckets; ++i)
        for (const Slot& s : buckets_[i].slot)
            if (s.data.load(std::memory_order_relaxed) != 0) ++used;
    return static_cast<int>(used * 1000 / (buckets * 2));
}

void TranspositionTable::Clear() {
    for (std::size_t i = 0; i <= mask_; ++i) {
        for (Slot& s : buckets_[i].slot) {
            s.check.store(0, Relaxed);
            s.data.store(0, Relaxed);
        }
    }
}

void TranspositionTable::Store(Mover m, std::uint32_t low, std::uint32_t high, int depth, int from,
                               int to, int alpha, int beta, int score) {
    Bucket& b = buckets_[Index(m, low)];
    const std::uint64_t key = MakeKey(low, high);
    std::uint64_t data0 = b.slot[0].data.load(Relaxed);
    int slot = 1;
    // Slot 0 keeps the deeper entry, and a tie goes to the newcomer. With depth 6 there, storing
    // depth 8 moves the 6 to slot 1; storing depth 3 next overwrites slot 1 and leaves the 8
    // alone.
    if (Unpack(data0).depth <= depth) {
        b.slot[1].check.store(b.slot[0].check.load(Relaxed), Relaxed);
        b.slot[1].data.store(data0, Relaxed);
        slot = 0;
    }
    // Starting from the slot's old contents lets a store with from 0 keep the move already there.
    Entry e = Unpack(b.slot[slot].data.load(Relaxed));
    e.depth = depth;
    e.side = SideByte(m);
    if (from != 0) {
        e.from = from;
        e.to = to;
    }
    e.bound = BoundExact;
    e.score = score;
    // Each side tests its own cutoff first, so that with an empty window
    // (alpha not below beta) the cutoff of the side to move wins.
    if (m == Mover::Engine) {
        // Scores are clamped to the window: alpha 20, beta 50 and score 70 store a lower bound of
        // 50. With alpha, beta and score all 30, the engine stores a lower bound, the opponent an
        // upper one.
        if (score >= beta) {
            e.bound = BoundLower;
            e.score = beta;
        } else if (score <= alpha) {
            e.bound = BoundUpper;
            e.score = alpha;
        }
    } else {
        if (score <= alpha) {
            e.bound = BoundUpper;
            e.score = alpha;
        } else if (score >= beta) {
            e.bound = BoundLower;
            e.score = beta;
        }
    }
    const std::uint64_t data = Pack(e);
    // The two words are written without a lock. If another thread reads one new and one old word,
    // check ^ data no longer yields the key, and the entry counts as a miss.
    b.slot[slot].check.store(key ^ data, Relaxed);
    b.slot[slot].data.store(data, Relaxed);
}

int TranspositionTable::Probe(Mover m, std::uint32_t low, std::uint32_t high, int depth, int& score,
                              int& from, int& to) const {
    const Bucket& b = buckets_[Index(m, low)];
    const std::uint64_t key = MakeKey(low, high);
    const int side = SideByte(m);
    Entry e[2];
    bool holds[2];
    for (int slot = 0; slot < 2; ++slot) {
        const std::uint64_t data = b.slot[slot].data.load(Relaxed);
        const std::uint64_t check = b.slot[slot].check.load(Relaxed);
        e[slot] = Unpack(data);
        holds[slot] = (check ^ data) == key;
    }
    for (int slot = 0; slot < 2; ++slot) {
        // Slot 0 is tried first. On a complete miss score, from and to are left untouched, so the
        // caller must initialise them.
        if (!holds[slot] || e[slot].depth < depth || e[slot].side != side) continue;
        from = e[slot].from;
        to = e[slot].to;
        const int bound = e[slot].bound;
        if (bound < BoundExact || bound > BoundLower) return BoundNone;
        score = e[slot].score;
        return bound;
    }
    // Too shallow: no score, but the stored move still helps move ordering.
    if (holds[0] && e[0].side == side) {
        from = e[0].from;
        to = e[0].to;
        // A matching entry without a move falls through, since slot 1 may hold one for the same
        // position.
        if (from != 0) return BoundNone;
    }
    if (holds[1] && e[1].side == side) {
        from = e[1].from;
        to = e[1].to;
    }
    return BoundNone;
}

void TranspositionTable::Remove(Mover m, std::uint32_t low, std::uint32_t high) {
    Bucket& b = buckets_[Index(m, low)];
    const std::uint64_t key = MakeKey(low, high);
    // Both slots are examined because Store can leave the same position in each, when a deeper
    // result pushes its older entry down.
    for (int slot : {1, 0}) {
        Slot& s = b.slot[slot];
        if ((s.check.load(Relaxed) ^ s.data.load(Relaxed)) != key) continue;
        s.check.store(0, Relaxed);
        s.data.store(0, Relaxed);
    }
}

}  // namespace tess
