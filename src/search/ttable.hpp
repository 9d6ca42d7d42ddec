// The transposition table: a power-of-two number of buckets of two slots,
// sized at run time and shared by every search that is given it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tess {

enum BoundKind : int { BoundNone = 0, BoundExact = 1, BoundUpper = 2, BoundLower = 3 };

// The table a fresh engine starts with: 2^18 buckets (8 MiB).
constexpr int TTBits = 18;
constexpr std::uint32_t TTSize = 1u << TTBits;
// Bytes of one bucket (two slots of two 64-bit words).
constexpr std::size_t TTBucketBytes = 32;
// Slots a fill estimate looks at (HashFull).
constexpr std::size_t TTFullSampleSlots = 1000;

// Bucket layout. Slot 0 keeps the entry of greater (or equal) remaining
// depth; a store of less depth goes to slot 1, and a store of at least slot
// 0's depth pushes slot 0 down into slot 1. HashKey has no side-to-move
// part, so the engine-to-move and opponent-to-move entries of one position
// use neighbouring buckets (low + 1 and low + 2) and carry a side byte
// (1 engine, 2 opponent) that probes must match. Scores are from the
// engine's side and already clamped to the window they were found in; depth
// is the remaining depth at the store.
//
// A slot is two 64-bit words: the entry packed into one (bound, score,
// depth, side, from, to), and the full key XOR that word in the other. Each
// word is read and written whole, so a slot that another search is
// rewriting at the same moment decodes to a key that matches nothing,
// never to half of one entry and half of another.
class TranspositionTable {
  public:
    // Which side is to move in the stored position.
    enum class Mover { Engine, Opponent };

    // An empty table of buckets (a power of two) buckets.
    explicit TranspositionTable(std::size_t buckets = TTSize);
    // A new empty table of buckets (a power of two) buckets; false, and the
    // table as it was, when the memory cannot be had.
    bool Resize(std::size_t buckets);
    std::size_t Buckets() const { return static_cast<std::size_t>(mask_) + 1; }
    // The table's size in MiB (rounded down).
    std::size_t Megabytes() const { return Buckets() * TTBucketBytes >> 20; }
    // The power-of-two bucket count of a table of at most megabytes MiB (one
    // bucket at least).
    static std::size_t BucketsFor(std::size_t megabytes);
    void Clear();
    // Used slots per thousand, counted over the first slots of the table.
    int HashFull() const;

    // Stores a node's result found in the window (alpha, beta) with depth
    // remaining. Without a move (from 0) the slot keeps the move it held.
    void Store(Mover m, std::uint32_t low, std::uint32_t high, int depth, int from, int to,
               int alpha, int beta, int score);
    // 0 or the bound kind of an entry of at least depth, with its score; the
    // stored move also when the entry is too shallow.
    int Probe(Mover m, std::uint32_t low, std::uint32_t high, int depth, int& score, int& from,
              int& to) const;
    // Empties both slots of the mover's bucket that hold the key, whatever
    // side stored them.
    void Remove(Mover m, std::uint32_t low, std::uint32_t high);
    // Asks the processor to start loading the bucket a probe will read.
    void Prefetch(Mover m, std::uint32_t low) const {
        __builtin_prefetch(&buckets_[Index(m, low)]);
    }

  private:
    struct Slot {
        std::atomic<std::uint64_t> check{0};
        std::atomic<std::uint64_t> data{0};
    };
    struct Bucket {
        Slot slot[2];
    };
    // The key's low half picks the bucket: a table of more than 2^32
    // buckets uses only the first 2^32 of them.
    std::size_t Index(Mover m, std::uint32_t low) const {
        return static_cast<std::uint32_t>(low + (m == Mover::Engine ? 1u : 2u)) & mask_;
    }

    static_assert(sizeof(Bucket) == TTBucketBytes);

    std::unique_ptr<Bucket[]> buckets_;
    std::size_t mask_ = 0;
};

}  // namespace tess
