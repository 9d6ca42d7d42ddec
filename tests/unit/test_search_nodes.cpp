// The node searches: ply guards, repetition, probe nodes, the exchange test,
// quiescence, and the position given back unchanged.
#include <gtest/gtest.h>

#include "search/alphabeta.hpp"
#include "search/quiesce.hpp"
#include "search/state.hpp"
#include "test_search_fixture.hpp"

namespace tess {
namespace {

using searchtest::PositionSnapshot;
using searchtest::SetUpSearch;

constexpr const char* Kiwi = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

TEST(PlyGuard, EachGuardedNodeReturnsItsBoundWithoutEntering) {
    SetUpSearch(Kiwi);
    struct Case {
        const char* name;
        int (*call)();
        int expected;
    };
    const Case cases[] = {
        {"SearchOwn", [] { return SearchOwn(-5, 7, 0); }, 7},
        {"SearchOpp", [] { return SearchOpp(-5, 7, 0); }, -5},
        {"QuiesceOwn", [] { return QuiesceOwn(-5, 7, 0); }, 7},
        {"QuiesceOpp", [] { return QuiesceOpp(-5, 7, 0); }, -5},
        {"ExchangeOpp", [] { return ExchangeOpp(-5, 7, 0, 55); }, -5},
    };
    for (const Case& c : cases) {
        Stack.Ply = 61;
        NodeCount = 0;
        EXPECT_EQ(c.call(), c.expected) << c.name;
        EXPECT_EQ(Stack.Ply, 61) << c.name;
        EXPECT_EQ(NodeCount, 0) << c.name;
    }
    // At ply 60 the nodes still enter (and reach at most ply 62 below).
    Stack.Ply = 60;
    NominalDepth = 62;
    SearchOwn(-Infinity, Infinity, 0);
    EXPECT_EQ(Stack.Ply, 60);
    EXPECT_GT(NodeCount, 0);
}

TEST(SearchOwn, RepetitionOnTheLineScoresZeroAndRemovesBothEntries) {
    SetUpSearch(Kiwi);
    Stack.Ply = 4;  // the node will be at ply 5; ply 1 repeats it
    NominalDepth = 8;
    PathKeys[1] = Pos.HashKey;
    PathKeys[4] = Pos.HashKey ^ 0x1234;
    StoreOwnEntry(KeyLow(Pos.HashKey), KeyHigh(Pos.HashKey), 0, 0, -100, 100, 7);
    StoreOppEntry(KeyLow(PathKeys[4]), KeyHigh(PathKeys[4]), 0, 0, 100, -100, 7);
    int score, from, to;
    ASSERT_EQ(ProbeOppEntry(KeyLow(PathKeys[4]), KeyHigh(PathKeys[4]), score, from, to),
              BoundExact);
    EXPECT_EQ(SearchOwn(-100, 100, 0), 0);
    Stack.Ply = 5;
    EXPECT_EQ(ProbeOwnEntry(KeyLow(Pos.HashKey), KeyHigh(Pos.HashKey), score, from, to), 0);
    Stack.Ply = 4;
    EXPECT_EQ(ProbeOppEntry(KeyLow(PathKeys[4]), KeyHigh(PathKeys[4]), score, from, to), 0);
}

TEST(ProbeNodes, EmptyTableRepetitionAndIllegalLine) {
    SetUpSearch(Kiwi);
    Stack.Ply = 2;
    NominalDepth = 8;
    EXPECT_EQ(ProbeOwnNode(-50, 50), 32000);
    EXPECT_EQ(ProbeOppNode(-50, 50), -32000);
    Stack.Ply = 5;
    PathKeys[2] = Pos.HashKey;  // four plies above the probe at ply 6
    EXPECT_EQ(ProbeOwnNode(-50, 50), 0);
    EXPECT_EQ(ProbeOppNode(-50, 50), 0);
    EXPECT_EQ(Stack.Ply, 5);
    EXPECT_EQ(NominalDepth, 8);

    // The engine was in check and its king is still attacked.
    SetUpSearch("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
    Stack.Ply = 2;
    InCheckAtPly[2] = 1;
    EXPECT_EQ(ProbeOppNode(-50, 50), 7 * 3 - 20000);
}

TEST(ProbeOwnNode, ReturnsAStoredScoreThatDecidesTheWindow) {
    SetUpSearch(Kiwi);
    Stack.Ply = 3;
    NominalDepth = 6;
    Stack.Ply = 4;  // entries are stored with the child's remaining depth
    StoreOwnEntry(KeyLow(Pos.HashKey), KeyHigh(Pos.HashKey), 0, 0, -100, 100,
                  150);  // lower bound 100
    Stack.Ply = 3;
    EXPECT_EQ(ProbeOwnNode(-50, 80), 100);     // at least 100 >= beta 80
    EXPECT_EQ(ProbeOwnNode(-50, 200), 32000);  // cannot decide
}

TEST(ExchangeOpp, AQueenTakingAPawnDefendedByAPawnLoses) {
    // Engine queen d1 takes the pawn on d5 (64), defended by the pawn on e6.
    SetUpSearch("4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1");
    Stack.Ply = 1;
    MoveUndo undo;
    MakeOwnMove(24, 64, 0, undo);
    EXPECT_EQ(ExchangeOpp(-1, 1, 100, 64), -1);
    UnmakeOwnMove(undo);
    // Undefended: the engine keeps the pawn.
    SetUpSearch("4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1");
    Stack.Ply = 1;
    MakeOwnMove(24, 64, 0, undo);
    EXPECT_GE(ExchangeOpp(-1, 1, 100, 64), 1);
    UnmakeOwnMove(undo);
}

TEST(QuiesceOwn, MaterialBeyondBetaReturnsWithoutEvaluating) {
    SetUpSearch(Kiwi);
    Stack.Ply = 1;
    NodeCount = 0;
    int cached;
    EXPECT_EQ(QuiesceOwn(-100, 100, 250), 250);
    EXPECT_EQ(NodeCount, 1);
    EXPECT_EQ(Evals.EvalCache.Probe(KeyLow(Pos.HashKey), KeyHigh(Pos.HashKey), cached), 0);
    // Far below alpha and nothing to capture near the window: alpha, and the
    // evaluation is not asked either.
    SetUpSearch("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    Stack.Ply = 1;
    EXPECT_EQ(QuiesceOwn(0, 100, -1000), 0);
    EXPECT_EQ(Evals.EvalCache.Probe(KeyLow(Pos.HashKey), KeyHigh(Pos.HashKey), cached), 0);
}

TEST(SearchNodes, MatedAndStalematedSides) {
    // Engine (White) king h1 in check from the queen on g2, which its king
    // on f3 protects: every move loses the king one ply later.
    SetUpSearch("8/8/8/8/8/5k2/6q1/7K w - - 0 1");
    PrepareRoot();
    Stack.Ply = 2;
    NominalDepth = 5;
    EXPECT_EQ(SearchOwn(-Infinity, Infinity, 0), 7 * 4 - 20000);
    // Engine king h1 not in check, every move into an attacked square:
    // stalemate scores 0.
    SetUpSearch("8/8/8/8/8/5k2/5q2/7K w - - 0 1");
    PrepareRoot();
    Stack.Ply = 2;
    NominalDepth = 5;
    EXPECT_EQ(SearchOwn(-Infinity, Infinity, 0), 0);
    // The engine mates with Qg6-g7; the opponent's node finds no escape.
    SetUpSearch("7k/8/5KQ1/8/8/8/8/8 w - - 0 1");
    PrepareRoot();
    MoveUndo undo;
    MakeOwnMove(77, 87, 0, undo);
    Stack.Ply = 2;
    NominalDepth = 5;
    EXPECT_EQ(SearchOpp(-Infinity, Infinity, 0), 10000 - 7 * 4);
    ClearTranspositionTable();
    EXPECT_EQ(SearchOpp(-Infinity, 500, 0), 500);
    UnmakeOwnMove(undo);
}

TEST(SearchNodes, GiveThePositionBackUnchanged) {
    const char* fens[] = {
        Kiwi,
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
        "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 b - - 0 7",
        "8/2P3k1/8/8/8/8/1p4K1/8 w - - 0 1",
        "2b3r1/1p1k3p/3Bpb1p/rR3P2/2Pn4/1B1P4/P4K2/8 b - - 0 30",
        "4k3/8/8/8/8/8/4r3/4K2R w K - 0 1",
    };
    for (const char* fen : fens) {
        SetUpSearch(fen);
        PrepareRoot();
        for (int depth : {2, 4, 6}) {
            Stack.Ply = 1;
            NominalDepth = depth;
            PVRowLimit = depth + 1;
            const auto before = PositionSnapshot::Take();
            SearchOpp(-Infinity, Infinity, 0);
            EXPECT_EQ(PositionSnapshot::Take(), before) << fen << " depth " << depth;
            SearchOwn(-30, 30, 0);
            EXPECT_EQ(PositionSnapshot::Take(), before) << fen << " depth " << depth;
            QuiesceOpp(-Infinity, Infinity, 0);
            EXPECT_EQ(PositionSnapshot::Take(), before) << fen << " depth " << depth;
        }
    }
}

}  // namespace
}  // namespace tess
