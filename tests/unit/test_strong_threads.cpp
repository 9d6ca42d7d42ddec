// The strong search on several threads sharing one table: a stop from
// another thread ends every thread's search, the move is legal, every
// thread's nodes count, and the searcher takes another search after it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "strong/movegen.hpp"
#include "strong/position.hpp"
#include "strong/search.hpp"

namespace tess::strong {
namespace {

// Counts its polls; the search runs until stopped.
class CountingHooks : public SearchHooks {
  public:
    std::atomic<int> polls{0};
    bool Poll() override {
        ++polls;
        return false;
    }
};

TEST(StrongThreads, AStopFromAnotherThreadEndsEveryThreadsSearch) {
    Board board;
    ASSERT_EQ(board.FromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
              "");
    Searcher searcher;
    ASSERT_EQ(searcher.SetThreads(3), 3);
    CountingHooks hooks;
    SearchLimits limits;
    limits.multiPV = 2;
    std::thread stopper([&] {
        // Once the search has run a while, on every thread.
        while (hooks.polls.load() < 30) std::this_thread::yield();
        searcher.Stop();
    });
    const SearchOutcome outcome = searcher.Run(board, limits, hooks);
    stopper.join();
    EXPECT_TRUE(outcome.stopped);
    EXPECT_TRUE(IsLegal(board, outcome.best));
    EXPECT_GT(searcher.Nodes(), 30 * 1000);

    // The same searcher, now on one thread, searches to a depth and ends.
    ASSERT_EQ(searcher.SetThreads(1), 1);
    SearchHooks none;
    limits.depth = 5;
    const SearchOutcome again = searcher.Run(board, limits, none);
    EXPECT_FALSE(again.stopped);
    EXPECT_EQ(again.depth, 5);
    EXPECT_TRUE(IsLegal(board, again.best));
}

TEST(StrongThreads, ANodeLimitHoldsForEveryThreadsNodesTogether) {
    // Each thread claims the nodes it searches before it looks again, so a
    // thread that holds a large early claim while the others close in cannot
    // carry the count past the limit, however the threads are scheduled.
    Board board;
    ASSERT_EQ(board.FromFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"),
              "");
    Searcher searcher;
    ASSERT_EQ(searcher.SetThreads(3), 3);
    SearchHooks none;
    SearchLimits limits;
    for (const std::int64_t nodes : {500, 5000, 40000}) {
        for (int run = 0; run < 5; ++run) {
            limits.nodes = nodes;
            const SearchOutcome outcome = searcher.Run(board, limits, none);
            EXPECT_TRUE(outcome.stopped);
            EXPECT_TRUE(IsLegal(board, outcome.best));
            EXPECT_GE(searcher.Nodes(), nodes);
            EXPECT_LE(searcher.Nodes(), nodes + nodes / 100) << "run " << run;
        }
    }
}

}  // namespace
}  // namespace tess::strong
