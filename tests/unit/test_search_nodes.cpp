// The node searches: ply guards, repetition, probe nodes, the exchange test,
// quiescence, and the position given back unchanged.
#include <gtest/gtest.h>

#include "search/state.hpp"
#include "test_search_fixture.hpp"
#include "worker_access.hpp"

namespace tess {
namespace {

using PlyGuard = searchtest::SearchTest;
using SearchOwnTest = searchtest::SearchTest;
using ProbeNodes = searchtest::SearchTest;
using ProbeOwnNodeTest = searchtest::SearchTest;
using ExchangeOppTest = searchtest::SearchTest;
using QuiesceOwnTest = searchtest::SearchTest;
using SearchNodes = searchtest::SearchTest;

using searchtest::PositionSnapshot;

constexpr const char* Kiwi = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

TEST_F(PlyGuard, EachGuardedNodeReturnsItsBoundWithoutEntering) {
    SetUpSearch(Kiwi);
    struct Case {
        const char* name;
        int (*call)(Worker&);
        int expected;
    };
    const Case cases[] = {
        {"SearchOwn", [](Worker& w) { return w.Search<Side::Own>(-5, 7, 0); }, 7},
        {"SearchOpp", [](Worker& w) { return w.Search<Side::Opp>(-5, 7, 0); }, -5},
        {"QuiesceOwn", [](Worker& w) { return w.Quiesce<Side::Own>(-5, 7, 0); }, 7},
        {"QuiesceOpp", [](Worker& w) { return w.Quiesce<Side::Opp>(-5, 7, 0); }, -5},
        {"ExchangeOpp", [](Worker& w) { return w.Exchange<Side::Opp>(-5, 7, 0, 55); }, -5},
    };
    for (const Case& c : cases) {
        Inside(w).stack.Ply = 61;
        Inside(w).NodeCount = 0;
        EXPECT_EQ(c.call(w), c.expected) << c.name;
        EXPECT_EQ(Inside(w).stack.Ply, 61) << c.name;
        EXPECT_EQ(Inside(w).NodeCount, 0) << c.name;
    }
    // At ply 60 the nodes still enter (and reach at most ply 62 below).
    Inside(w).stack.Ply = 60;
    Inside(w).NominalDepth = 62;
    w.Search<Side::Own>(-Infinity, Infinity, 0);
    EXPECT_EQ(Inside(w).stack.Ply, 60);
    EXPECT_GT(Inside(w).NodeCount, 0);
}

TEST_F(SearchOwnTest, RepetitionOnTheLineScoresZeroAndRemovesBothEntries) {
    SetUpSearch(Kiwi);
    Inside(w).stack.Ply = 4;  // the node will be at ply 5; ply 1 repeats it
    Inside(w).NominalDepth = 8;
    Inside(w).PathKeys[1] = Inside(w).pos.HashKey;
    Inside(w).PathKeys[4] = Inside(w).pos.HashKey ^ 0x1234;
    using Mover = TranspositionTable::Mover;
    const std::uint64_t key = Inside(w).pos.HashKey, parent = Inside(w).PathKeys[4];
    table.Store(Mover::Engine, KeyLow(key), KeyHigh(key), 3, 0, 0, -100, 100, 7);
    table.Store(Mover::Opponent, KeyLow(parent), KeyHigh(parent), 4, 0, 0, -100, 100, 7);
    int score, from, to;
    ASSERT_EQ(table.Probe(Mover::Opponent, KeyLow(parent), KeyHigh(parent), 4, score, from, to),
              BoundExact);
    EXPECT_EQ(w.Search<Side::Own>(-100, 100, 0), 0);
    EXPECT_EQ(table.Probe(Mover::Engine, KeyLow(key), KeyHigh(key), 0, score, from, to), 0);
    EXPECT_EQ(table.Probe(Mover::Opponent, KeyLow(parent), KeyHigh(parent), 0, score, from, to), 0);
}

TEST_F(ProbeNodes, EmptyTableRepetitionAndIllegalLine) {
    SetUpSearch(Kiwi);
    Inside(w).stack.Ply = 2;
    Inside(w).NominalDepth = 8;
    EXPECT_EQ(w.ProbeNode<Side::Own>(-50, 50), 32000);
    EXPECT_EQ(w.ProbeNode<Side::Opp>(-50, 50), -32000);
    Inside(w).stack.Ply = 5;
    Inside(w).PathKeys[2] = Inside(w).pos.HashKey;  // four plies above the probe at ply 6
    EXPECT_EQ(w.ProbeNode<Side::Own>(-50, 50), 0);
    EXPECT_EQ(w.ProbeNode<Side::Opp>(-50, 50), 0);
    EXPECT_EQ(Inside(w).stack.Ply, 5);
    EXPECT_EQ(Inside(w).NominalDepth, 8);

    // The engine was in check and its king is still attacked.
    SetUpSearch("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
    Inside(w).stack.Ply = 2;
    Inside(w).InCheckAtPly[2] = 1;
    EXPECT_EQ(w.ProbeNode<Side::Opp>(-50, 50), 7 * 3 - 20000);
}

TEST_F(ProbeOwnNodeTest, ReturnsAStoredScoreThatDecidesTheWindow) {
    SetUpSearch(Kiwi);
    Inside(w).stack.Ply = 3;
    Inside(w).NominalDepth = 6;
    // Entries are stored with the child's remaining depth (ply 4).
    table.Store(TranspositionTable::Mover::Engine, KeyLow(Inside(w).pos.HashKey), KeyHigh(Inside(w).pos.HashKey),
                6 - 4, 0, 0, -100, 100, 150);            // lower bound 100
    EXPECT_EQ(w.ProbeNode<Side::Own>(-50, 80), 100);     // at least 100 >= beta 80
    EXPECT_EQ(w.ProbeNode<Side::Own>(-50, 200), 32000);  // cannot decide
}

TEST_F(ExchangeOppTest, AQueenTakingAPawnDefendedByAPawnLoses) {
    // Engine queen d1 takes the pawn on d5 (64), defended by the pawn on e6.
    SetUpSearch("4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1");
    Inside(w).stack.Ply = 1;
    MoveUndo undo;
    w.MakeOwnMove(24, 64, 0, undo);
    EXPECT_EQ(w.Exchange<Side::Opp>(-1, 1, 100, 64), -1);
    w.UnmakeOwnMove(undo);
    // Undefended: the engine keeps the pawn.
    SetUpSearch("4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1");
    Inside(w).stack.Ply = 1;
    w.MakeOwnMove(24, 64, 0, undo);
    EXPECT_GE(w.Exchange<Side::Opp>(-1, 1, 100, 64), 1);
    w.UnmakeOwnMove(undo);
}

TEST_F(QuiesceOwnTest, MaterialBeyondBetaReturnsWithoutEvaluating) {
    SetUpSearch(Kiwi);
    Inside(w).stack.Ply = 1;
    Inside(w).NodeCount = 0;
    int cached;
    EXPECT_EQ(w.Quiesce<Side::Own>(-100, 100, 250), 250);
    EXPECT_EQ(Inside(w).NodeCount, 1);
    EXPECT_EQ(Inside(w).evals.EvalCache.Probe(KeyLow(Inside(w).pos.HashKey), KeyHigh(Inside(w).pos.HashKey), cached), 0);
    // Far below alpha and nothing to capture near the window: alpha, and the
    // evaluation is not asked either.
    SetUpSearch("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    Inside(w).stack.Ply = 1;
    EXPECT_EQ(w.Quiesce<Side::Own>(0, 100, -1000), 0);
    EXPECT_EQ(Inside(w).evals.EvalCache.Probe(KeyLow(Inside(w).pos.HashKey), KeyHigh(Inside(w).pos.HashKey), cached), 0);
}

TEST_F(SearchNodes, MatedAndStalematedSides) {
    // Engine (White) king h1 in check from the queen on g2, which its king
    // on f3 protects: every move loses the king one ply later.
    SetUpSearch("8/8/8/8/8/5k2/6q1/7K w - - 0 1");
    w.PrepareRoot();
    Inside(w).stack.Ply = 2;
    Inside(w).NominalDepth = 5;
    EXPECT_EQ(w.Search<Side::Own>(-Infinity, Infinity, 0), 7 * 4 - 20000);
    // Engine king h1 not in check, every move into an attacked square:
    // stalemate scores 0.
    SetUpSearch("8/8/8/8/8/5k2/5q2/7K w - - 0 1");
    w.PrepareRoot();
    Inside(w).stack.Ply = 2;
    Inside(w).NominalDepth = 5;
    EXPECT_EQ(w.Search<Side::Own>(-Infinity, Infinity, 0), 0);
    // The engine mates with Qg6-g7; the opponent's node finds no escape.
    SetUpSearch("7k/8/5KQ1/8/8/8/8/8 w - - 0 1");
    w.PrepareRoot();
    MoveUndo undo;
    w.MakeOwnMove(77, 87, 0, undo);
    Inside(w).stack.Ply = 2;
    Inside(w).NominalDepth = 5;
    EXPECT_EQ(w.Search<Side::Opp>(-Infinity, Infinity, 0), 10000 - 7 * 4);
    table.Clear();
    EXPECT_EQ(w.Search<Side::Opp>(-Infinity, 500, 0), 500);
    w.UnmakeOwnMove(undo);
}

TEST_F(SearchNodes, GiveThePositionBackUnchanged) {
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
        w.PrepareRoot();
        for (int depth : {2, 4, 6}) {
            Inside(w).stack.Ply = 1;
            Inside(w).NominalDepth = depth;
            Inside(w).PVRowLimit = depth + 1;
            const auto before = PositionSnapshot::Take(w);
            w.Search<Side::Opp>(-Infinity, Infinity, 0);
            EXPECT_EQ(PositionSnapshot::Take(w), before) << fen << " depth " << depth;
            w.Search<Side::Own>(-30, 30, 0);
            EXPECT_EQ(PositionSnapshot::Take(w), before) << fen << " depth " << depth;
            w.Quiesce<Side::Opp>(-Infinity, Infinity, 0);
            EXPECT_EQ(PositionSnapshot::Take(w), before) << fen << " depth " << depth;
        }
    }
}

}  // namespace
}  // namespace tess
