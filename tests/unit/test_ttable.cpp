// The transposition table: bounds, slot replacement, probes, removal.
#include <gtest/gtest.h>

#include "board/movegen.hpp"
#include "search/limits.hpp"
#include "search/state.hpp"
#include "search/ttable.hpp"

namespace tess {
namespace {

constexpr std::uint32_t Low = 0x1234567u;
constexpr std::uint32_t High = 0x89abcdefu;

class TTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearTranspositionTable();
        SearchState = SearchRunning;
        Stack.Ply = 1;
        SetDepth(4);
    }
    void TearDown() override { SearchState = SearchRunning; }
    // Remaining depth of the next store or probe.
    static void SetDepth(int remaining) { NominalDepth = Stack.Ply + remaining; }

    struct Probe {
        int bound;
        int score;
        int from;
        int to;
    };
    // Probes with the outputs preset to markers, so untouched ones show.
    static Probe ProbeOwn(std::uint32_t low = Low, std::uint32_t high = High) {
        Probe p{0, -1, -1, -1};
        p.bound = ProbeOwnEntry(low, high, p.score, p.from, p.to);
        return p;
    }
    static Probe ProbeOpp(std::uint32_t low = Low, std::uint32_t high = High) {
        Probe p{0, -1, -1, -1};
        p.bound = ProbeOppEntry(low, high, p.score, p.from, p.to);
        return p;
    }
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
        ClearTranspositionTable();
        if (c.own)
            StoreOwnEntry(Low, High, 34, 54, c.alpha, c.beta, c.score);
        else
            StoreOppEntry(Low, High, 85, 65, c.beta, c.alpha, c.score);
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
    enum Op {
        StoreOwn,
        StoreOpp,
        StoreStopped,
        ProbeOwnOp,
        ProbeOppOp,
        RemoveOwn,
        RemoveOpp,
        Clear
    };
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
        // A stopped search stores nothing.
        {StoreStopped, A, 3, 34, 44, 13, 0},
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
        SetDepth(s.depth);
        switch (s.op) {
        case StoreOwn:
            StoreOwnEntry(s.key.low, s.key.high, s.from, s.to, -50000, 50000, s.score);
            break;
        case StoreOpp:
            StoreOppEntry(s.key.low, s.key.high, s.from, s.to, 50000, -50000, s.score);
            break;
        case StoreStopped:
            SearchState = SearchStop;
            StoreOwnEntry(s.key.low, s.key.high, s.from, s.to, -50000, 50000, s.score);
            SearchState = SearchTakeBack;
            StoreOppEntry(s.key.low, s.key.high, s.from, s.to, 50000, -50000, s.score);
            SearchState = SearchRunning;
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
        case RemoveOwn: RemoveOwnEntry(s.key.low, s.key.high); break;
        case RemoveOpp: RemoveOppEntry(s.key.low, s.key.high); break;
        case Clear: ClearTranspositionTable(); break;
        }
    }
}

}  // namespace
}  // namespace tess
