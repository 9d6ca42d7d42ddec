// The strong search's transposition table: buckets of four entries, one
// cache line each, shared by every search thread without locks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "strong/keys.hpp"
#include "strong/move.hpp"

namespace tess::strong {

// What a stored score is: exact, or a bound found by a cut.
enum Bound : std::uint8_t { NoBound = 0, UpperBound = 1, LowerBound = 2, ExactBound = 3 };

// One entry as a probe reads it.
struct TableEntry {
    Move move;
    int score = 0;
    int eval = 0;
    int depth = 0;
    Bound bound = NoBound;
};

class HashTable {
  public:
    // Bytes of one bucket.
    static constexpr std::size_t BucketBytes = 64;

    // A table of one MiB.
    HashTable();
    // A new empty table of the largest power-of-two bucket count within
    // megabytes MiB (one bucket at least); false, and the table as it was,
    // when the memory cannot be had.
    bool Resize(std::size_t megabytes);
    std::size_t Megabytes() const { return (mask_ + 1) * BucketBytes >> 20; }
    void Clear();
    // A new search begins: entries of earlier searches age.
    void NewSearch() { generation_ = static_cast<std::uint8_t>((generation_ + 1) & GenerationMask); }
    // Used entries of this search per thousand, over the first buckets.
    int HashFull() const;

    // The entry of key, if the table holds one.
    bool Probe(Key key, TableEntry& entry) const;
    // Stores a node's result. Without a move the entry keeps the move it
    // held for the same key.
    void Store(Key key, Move move, int score, int eval, int depth, Bound bound);
    // Asks the processor to start loading key's bucket.
    void Prefetch(Key key) const { __builtin_prefetch(&buckets_[key & mask_]); }

  private:
    static constexpr int Slots = 4;
    static constexpr std::uint8_t GenerationMask = 63;
    // An entry is two words, each read and written whole: the packed data,
    // and the key XOR the data. A slot torn by two threads writing at once
    // decodes to a key that matches nothing.
    struct Slot {
        std::atomic<std::uint64_t> check{0};
        std::atomic<std::uint64_t> data{0};
    };
    struct alignas(BucketBytes) Bucket {
        Slot slot[Slots];
    };
    static_assert(sizeof(Bucket) == BucketBytes);

    std::unique_ptr<Bucket[]> buckets_;
    std::size_t mask_ = 0;
    std::uint8_t generation_ = 0;
};

}  // namespace tess::strong
