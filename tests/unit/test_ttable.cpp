// The transposition table: bounds, slot replacement, probes, removal, size;
// and the search's store that a stopped search skips.
#include <gtest/gtest.h>

#include <memory>

#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "search/limits.hpp"
#include "search/search_side.hpp"
#include "search/state.hpp"
#include "search/ttable.hpp"
#include "search/worker.hpp"
#include "worker_access.hpp"

namespace tess {
namespace {

constexpr std::uint32_t Low = 0x1234567u;
constexpr std::uint32_t High = 0x89abcdefu;

using Mover = TranspositionTable::Mover;

class TTableTest : public ::testing::Test {
  protected:
    struct Probe {
        int bound;
        int score;
        int from;
        int to;
    };
    // Probes with the outputs preset to markers, so untouched ones show.
    Probe ProbeAs(Mover m, std::uint32_t low = Low, std::uint32_t high = High) const {
        Probe p{0, -1, -1, -1};
        p.bound = table.Probe(m, low, high, depth, p.score, p.from, p.to);
        return p;
    }
    Probe ProbeOwn(std::uint32_t low = Low, std::uint32_t high = High) const {
        return ProbeAs(Mover::Engine, low, high);
    }
    Probe ProbeOpp(std::uint32_t low = Low, std::uint32_t high = High) const {
        return ProbeAs(Mover::Opponent, low, high);
    }

    TranspositionTable table;
    // Remaining depth of the next store or probe.
    int depth = 4;
};

TEST_F(TTableTest, BoundsAndScoresByWindowAndSide) {
    struct Case {
        bool own;
        int alpha, beta, score;
        int bound, stored;
    };
    const Case cases[] = {
        {true, 10, 20, 15, BoundExact, 15},
        {true, 10, 20, 25, BoundLower, 20},
        {true, 10, 20, 5, BoundUpper, 10},
        {true, 10, 20, 20, BoundLower, 20},
        {true, 10, 20, 10, BoundUpper, 10},
        {false, 10, 20, 15, BoundExact, 15},
        {false, 10, 20, 25, BoundLower, 20},
        {false, 10, 20, 5, BoundUpper, 10},
        {false, 10, 20, 20, BoundLower, 20},
        {false, 10, 20, 10, BoundUpper, 10},
        // Empty window: each side's own cutoff wins.
        {true, 20, 10, 15, BoundLower, 10},
        {false, 20, 10, 15, BoundUpper, 20},
        {true, -32000, 32000, -19993, BoundExact, -19993},
    };
    for (const auto& c : cases) {
        table.Clear();
        if (c.own)
            table.Store(Mover::Engine, Low, High, depth, 34, 54, c.alpha, c.beta, c.score);
        else
            table.Store(Mover::Opponent, Low, High, depth, 85, 65, c.alpha, c.beta, c.score);
        const Probe p = c.own ? ProbeOwn() : ProbeOpp();
        EXPECT_EQ(p.bound, c.bound) << c.own << " " << c.alpha << " " << c.beta << " " << c.score;
        EXPECT_EQ(p.score, c.stored) << c.own << " " << c.alpha << " " << c.beta << " " << c.score;
        EXPECT_EQ(p.from, c.own ? 34 : 85);
        EXPECT_EQ(p.to, c.own ? 54 : 65);
        // The other side never sees the entry.
        const Probe other = c.own ? ProbeOpp() : ProbeOwn();
        EXPECT_EQ(other.bound, 0);
        EXPECT_EQ(other.from, -1);
    }
}

// A scripted sequence of stores, probes and removals with the expected probe
// results; -1 marks an output the probe must leave untouched.
TEST_F(TTableTest, ReplacementProbeAndRemovalScript) {
    enum Op { StoreOwn, StoreOpp, ProbeOwnOp, ProbeOppOp, RemoveOwn, RemoveOpp, Clear };
    struct Key {
        std::uint32_t low, high;
    };
    const Key A{Low, High};
    const Key B{Low + TTSize, High};  // same buckets as A, other key
    const Key C{Low, High + 1};       // same buckets as A, other key
    const Key W{0xffffffffu, 7};      // bucket index wraps to 0 and 1
    struct Step {
        Op op;
        Key key;
        int depth;
        int from, to, score;  // store: the entry; probe: the expected outputs
        int bound;            // probe: the expected result
    };
    const Step script[] = {
        {StoreOwn, A, 5, 31, 41, 7, 0},
        {ProbeOwnOp, A, 5, 31, 41, 7, BoundExact},
        {ProbeOwnOp, A, 4, 31, 41, 7, BoundExact},
        // Too shallow: no score, but the move.
        {ProbeOwnOp, A, 6, 31, 41, -1, 0},
        // Opponent side: another bucket and side byte.
        {ProbeOppOp, A, 0, -1, -1, -1, 0},
        // Shallower store goes to slot 1; slot 0 keeps A.
        {StoreOwn, B, 3, 32, 42, 8, 0},
        {ProbeOwnOp, A, 5, 31, 41, 7, BoundExact},
        {ProbeOwnOp, B, 3, 32, 42, 8, BoundExact},
        // Equal depth takes slot 0 and pushes A to slot 1, dropping B.
        {StoreOwn, C, 5, 33, 43, 9, 0},
        {ProbeOwnOp, B, 0, -1, -1, -1, 0},
        {ProbeOwnOp, A, 5, 31, 41, 7, BoundExact},
        {ProbeOwnOp, C, 5, 33, 43, 9, BoundExact},
        // No move: slot 0 keeps the move of the entry just pushed to slot 1.
        {StoreOwn, A, 6, 0, 0, 10, 0},
        {ProbeOwnOp, A, 6, 33, 43, 10, BoundExact},
        {ProbeOwnOp, C, 5, 33, 43, 9, BoundExact},
        // Removal empties the slot holding the key, not the other.
        {RemoveOwn, A, 0, 0, 0, 0, 0},
        {ProbeOwnOp, A, 0, -1, -1, -1, 0},
        {ProbeOwnOp, C, 5, 33, 43, 9, BoundExact},
        {RemoveOpp, C, 0, 0, 0, 0, 0},
        {ProbeOwnOp, C, 5, 33, 43, 9, BoundExact},
        // Slot 0 with the key but no move: a shallow probe takes slot 1's move.
        {Clear, A, 0, 0, 0, 0, 0},
        {StoreOwn, A, 4, 0, 0, 11, 0},
        {StoreOwn, A, 2, 36, 46, 12, 0},
        {ProbeOwnOp, A, 6, 36, 46, -1, 0},
        {ProbeOwnOp, A, 3, 0, 0, 11, BoundExact},
        // Both slots hold the key: removal empties both.
        {RemoveOwn, A, 0, 0, 0, 0, 0},
        {ProbeOwnOp, A, 0, -1, -1, -1, 0},
        // Engine castling codes come back unchanged.
        {StoreOwn, B, 1, CastleWhiteShort, CastleWhiteShort, 14, 0},
        {ProbeOwnOp, B, 1, CastleWhiteShort, CastleWhiteShort, 14, BoundExact},
        // Opponent entries: own probes and removals leave them alone.
        {StoreOpp, C, 2, 85, 65, -15, 0},
        {ProbeOppOp, C, 2, 85, 65, -15, BoundExact},
        {ProbeOwnOp, C, 0, -1, -1, -1, 0},
        {RemoveOwn, C, 0, 0, 0, 0, 0},
        {ProbeOppOp, C, 2, 85, 65, -15, BoundExact},
        {RemoveOpp, C, 0, 0, 0, 0, 0},
        {ProbeOppOp, C, 0, -1, -1, -1, 0},
        {StoreOwn, W, 1, 22, 43, 16, 0},
        {StoreOpp, W, 1, 92, 73, 17, 0},
        {ProbeOwnOp, W, 1, 22, 43, 16, BoundExact},
        {ProbeOppOp, W, 1, 92, 73, 17, BoundExact},
        // A score beyond 16 bits keeps its low 16 bits: 40000 reads -25536.
        {StoreOwn, C, 1, 23, 44, 40000, 0},
        {ProbeOwnOp, C, 1, 23, 44, 40000 - 65536, BoundExact},
        // Everything gone after a clear.
        {Clear, A, 0, 0, 0, 0, 0},
        {ProbeOwnOp, B, 0, -1, -1, -1, 0},
        {ProbeOppOp, W, 0, -1, -1, -1, 0},
        {ProbeOwnOp, Key{0, 0}, 0, -1, -1, -1, 0},
    };
    int line = 0;
    for (const Step& s : script) {
        ++line;
        depth = s.depth;
        switch (s.op) {
        case StoreOwn:
            table.Store(Mover::Engine, s.key.low, s.key.high, depth, s.from, s.to, -50000, 50000,
                        s.score);
            break;
        case StoreOpp:
            table.Store(Mover::Opponent, s.key.low, s.key.high, depth, s.from, s.to, -50000, 50000,
                        s.score);
            break;
        case ProbeOwnOp:
        case ProbeOppOp: {
            const Probe p = s.op == ProbeOwnOp ? ProbeOwn(s.key.low, s.key.high)
                                               : ProbeOpp(s.key.low, s.key.high);
            EXPECT_EQ(p.bound, s.bound) << "step " << line;
            EXPECT_EQ(p.score, s.score) << "step " << line;
            EXPECT_EQ(p.from, s.from) << "step " << line;
            EXPECT_EQ(p.to, s.to) << "step " << line;
            break;
        }
        case RemoveOwn: table.Remove(Mover::Engine, s.key.low, s.key.high); break;
        case RemoveOpp: table.Remove(Mover::Opponent, s.key.low, s.key.high); break;
        case Clear: table.Clear(); break;
        }
    }
}

TEST_F(TTableTest, AResizedTableStartsEmptyAndIndexesByItsOwnSize) {
    EXPECT_EQ(table.Buckets(), TTSize);
    table.Store(Mover::Engine, Low, High, depth, 31, 41, -50000, 50000, 7);
    ASSERT_TRUE(table.Resize(1u << 10));
    EXPECT_EQ(table.Buckets(), 1u << 10);
    EXPECT_EQ(ProbeOwn().bound, 0);
    // Keys that differ above the small table's bits share its buckets; both
    // fit in the two slots, a third of the same bucket pushes the shallower out.
    const std::uint32_t sameBucket = Low + (1u << 10);
    table.Store(Mover::Engine, Low, High, 5, 31, 41, -50000, 50000, 7);
    table.Store(Mover::Engine, sameBucket, High, 3, 32, 42, -50000, 50000, 8);
    depth = 3;
    EXPECT_EQ(ProbeOwn().score, 7);
    EXPECT_EQ(ProbeOwn(sameBucket).score, 8);
    table.Store(Mover::Engine, Low + (2u << 10), High, 6, 33, 43, -50000, 50000, 9);
    EXPECT_EQ(ProbeOwn(sameBucket).bound, 0);
    EXPECT_EQ(ProbeOwn().score, 7);
    EXPECT_EQ(ProbeOwn(Low + (2u << 10)).score, 9);
}

// Sizes in MiB become the largest power-of-two bucket count that fits; the
// default 8 MiB is the table a fresh engine starts with.
TEST(TTableSize, MegabytesToBuckets) {
    const struct {
        std::size_t megabytes;
        std::size_t buckets;
    } cases[] = {{1, 1u << 15}, {8, TTSize}, {12, TTSize}, {16, 1u << 19}, {65536, 1ull << 31}};
    for (const auto& c : cases) EXPECT_EQ(TranspositionTable::BucketsFor(c.megabytes), c.buckets);
    EXPECT_EQ(TranspositionTable(TTSize).Megabytes(), 8u);
}

// A size that cannot be had leaves the table as it was, entries and all.
TEST_F(TTableTest, AFailedResizeKeepsTheTable) {
    table.Store(Mover::Engine, Low, High, depth, 31, 41, -50000, 50000, 7);
    EXPECT_FALSE(table.Resize(std::size_t{1} << 60));
    EXPECT_EQ(table.Buckets(), TTSize);
    EXPECT_EQ(ProbeOwn().score, 7);
}

// The fill estimate counts used slots per thousand at the table's start.
TEST(TTableSize, HashFullCountsUsedSlotsOfTheSample) {
    TranspositionTable table(1u << 12);
    EXPECT_EQ(table.HashFull(), 0);
    // Bucket i + 1 for the engine's stores: the first 250 buckets' slot 0.
    for (std::uint32_t i = 0; i < 250; ++i)
        table.Store(Mover::Engine, i - 1, High, 1, 31, 41, -50000, 50000, 7);
    EXPECT_EQ(table.HashFull(), 250);
    table.Clear();
    EXPECT_EQ(table.HashFull(), 0);
}

// The search stores through the worker with the node's remaining depth, and
// nothing once it has been told to stop.
TEST(StoreTable, AStoppedSearchStoresNothing) {
    TranspositionTable table;
    auto worker = std::make_unique<Worker>(table);
    Worker& w = *worker;
    const std::uint64_t key = MakeKey(Low, High);
    Inside(w).stack.Ply = 2;
    Inside(w).NominalDepth = 6;
    int score = 0, from = 0, to = 0;
    w.Stop();
    StoreTable<Side::Own>(w, key, 34, 44, -50, 50, 13);
    StoreTable<Side::Opp>(w, key, 85, 65, 50, -50, 13);
    EXPECT_EQ(table.Probe(Mover::Engine, Low, High, 0, score, from, to), 0);
    EXPECT_EQ(table.Probe(Mover::Opponent, Low, High, 0, score, from, to), 0);
    Inside(w).SearchState = SearchRunning;
    StoreTable<Side::Own>(w, key, 34, 44, -50, 50, 13);
    EXPECT_EQ(table.Probe(Mover::Engine, Low, High, 4, score, from, to), BoundExact);
    EXPECT_EQ(table.Probe(Mover::Engine, Low, High, 5, score, from, to), 0) << "stored at depth 4";
    EXPECT_EQ((Move{from, to}), (Move{34, 44}));
    // The opponent's window comes as (its own bound, the other): beta first.
    StoreTable<Side::Opp>(w, key, 85, 65, 50, -50, 60);
    EXPECT_EQ(ProbeTable<Side::Opp>(w, key, score, from, to), BoundLower);
    EXPECT_EQ(score, 50);
}

}  // namespace
}  // namespace tess
