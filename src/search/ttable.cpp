// The transposition table.
//
// Bucket layout: 2^18 buckets of two slots. Slot 0 keeps the entry of
// greater (or equal) remaining depth; a store of less depth goes to slot 1,
// and a store of at least slot 0's depth pushes slot 0 down into slot 1.
// HashKey has no side-to-move part, so the engine-to-move and opponent-to-move
// entries of one position use neighbouring buckets (low + 1 and low + 2) and
// carry a side byte that probes must match.
#include "search/ttable.hpp"

#include "board/movegen.hpp"
#include "board/side.hpp"
#include "search/limits.hpp"
#include "search/search_side.hpp"
#include "search/state.hpp"

namespace tess {

namespace {

constexpr std::uint32_t TTMask = TTSize - 1;

template <Side S>
TTBucket& BucketOf(std::uint32_t low) {
    return TranspositionTable[(low + SearchSide<S>::TTBucketOffset) & TTMask];
}

// Remaining depth of the current node.
int RemainingDepth() { return NominalDepth - Stack.Ply; }

void CopySlot(TTBucket& b, int from, int to) {
    b.keyLow[to] = b.keyLow[from];
    b.keyHigh[to] = b.keyHigh[from];
    b.bound[to] = b.bound[from];
    b.score[to] = b.score[from];
    b.depth[to] = b.depth[from];
    b.side[to] = b.side[from];
    b.from[to] = b.from[from];
    b.to[to] = b.to[from];
}

void ClearSlot(TTBucket& b, int slot) {
    b.keyLow[slot] = 0;
    b.keyHigh[slot] = 0;
    b.bound[slot] = BoundNone;
    b.score[slot] = 0;
    b.depth[slot] = 0;
    b.side[slot] = 0;
    b.from[slot] = 0;
    b.to[slot] = 0;
}

bool HoldsKey(const TTBucket& b, int slot, std::uint32_t low, std::uint32_t high) {
    return b.keyLow[slot] == low && b.keyHigh[slot] == high;
}

// Stores a node's result; the window is (alpha, beta) for both sides.
template <Side S>
void StoreEntry(std::uint32_t low, std::uint32_t high, int from, int to, int alpha, int beta,
                int score) {
    if (SearchState != SearchRunning) return;
    TTBucket& b = BucketOf<S>(low);
    const int depth = RemainingDepth();
    int slot = 1;
    if (b.depth[0] <= depth) {
        CopySlot(b, 0, 1);
        slot = 0;
    }
    b.keyLow[slot] = low;
    b.keyHigh[slot] = high;
    b.depth[slot] = static_cast<std::int8_t>(depth);
    b.side[slot] = SearchSide<S>::TTSideByte;
    // Without a best move the slot keeps the move it held.
    if (from != 0) {
        b.from[slot] = static_cast<std::uint8_t>(from);
        b.to[slot] = static_cast<std::uint8_t>(to);
    }
    int bound = BoundExact;
    int stored = score;
    // Each side tests its own cutoff first, so that with an empty window
    // (alpha not below beta) the cutoff of the side to move wins.
    if constexpr (S == Side::Own) {
        if (score >= beta) {
            bound = BoundLower;
            stored = beta;
        } else if (score <= alpha) {
            bound = BoundUpper;
            stored = alpha;
        }
    } else {
        if (score <= alpha) {
            bound = BoundUpper;
            stored = alpha;
        } else if (score >= beta) {
            bound = BoundLower;
            stored = beta;
        }
    }
    b.bound[slot] = static_cast<std::uint8_t>(bound);
    // A score beyond 16 bits keeps its low 16 bits, as the field does.
    b.score[slot] = static_cast<std::int16_t>(stored);
}

template <Side S>
int ProbeEntry(std::uint32_t low, std::uint32_t high, int& score, int& from, int& to) {
    const TTBucket& b = BucketOf<S>(low);
    const int depth = RemainingDepth();
    constexpr std::uint8_t side = SearchSide<S>::TTSideByte;
    for (int slot = 0; slot < 2; ++slot) {
        if (!HoldsKey(b, slot, low, high) || b.depth[slot] < depth || b.side[slot] != side)
            continue;
        from = b.from[slot];
        to = b.to[slot];
        const int bound = b.bound[slot];
        if (bound < BoundExact || bound > BoundLower) return BoundNone;
        score = b.score[slot];
        return bound;
    }
    // Too shallow: no score, but the stored move still helps move ordering.
    if (HoldsKey(b, 0, low, high) && b.side[0] == side) {
        from = b.from[0];
        to = b.to[0];
        if (from != 0) return BoundNone;
    }
    if (HoldsKey(b, 1, low, high) && b.side[1] == side) {
        from = b.from[1];
        to = b.to[1];
    }
    return BoundNone;
}

// Empties both slots of the side's bucket that hold the key, whatever side
// stored them.
template <Side S>
void RemoveEntry(std::uint32_t low, std::uint32_t high) {
    TTBucket& b = BucketOf<S>(low);
    if (HoldsKey(b, 1, low, high)) ClearSlot(b, 1);
    if (HoldsKey(b, 0, low, high)) ClearSlot(b, 0);
}

}  // namespace

void StoreOwnEntry(std::uint32_t low, std::uint32_t high, int from, int to, int alpha, int beta,
                   int score) {
    StoreEntry<Side::Own>(low, high, from, to, alpha, beta, score);
}

void StoreOppEntry(std::uint32_t low, std::uint32_t high, int from, int to, int beta, int alpha,
                   int score) {
    StoreEntry<Side::Opp>(low, high, from, to, alpha, beta, score);
}

int ProbeOwnEntry(std::uint32_t low, std::uint32_t high, int& score, int& from, int& to) {
    return ProbeEntry<Side::Own>(low, high, score, from, to);
}

int ProbeOppEntry(std::uint32_t low, std::uint32_t high, int& score, int& from, int& to) {
    return ProbeEntry<Side::Opp>(low, high, score, from, to);
}

void RemoveOwnEntry(std::uint32_t low, std::uint32_t high) { RemoveEntry<Side::Own>(low, high); }

void RemoveOppEntry(std::uint32_t low, std::uint32_t high) { RemoveEntry<Side::Opp>(low, high); }

void PrefetchOwnEntry(std::uint32_t low) { __builtin_prefetch(&BucketOf<Side::Own>(low)); }
void PrefetchOppEntry(std::uint32_t low) { __builtin_prefetch(&BucketOf<Side::Opp>(low)); }

void ClearTranspositionTable() {
    for (TTBucket& b : TranspositionTable) {
        ClearSlot(b, 0);
        ClearSlot(b, 1);
    }
}

}  // namespace tess
