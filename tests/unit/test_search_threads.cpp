// Two searches at once: each worker searches its own position on its own
// thread and gives what it gives alone; workers sharing one table give legal
// moves; a stop from another thread ends a search. The Lazy SMP threads: one
// thread is the lone worker's search node for node; helpers leave the front
// end's control to the deciding worker, count their nodes, and stop with it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.hpp"
#include "board/movegen.hpp"
#include "board/position.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/threads.hpp"
#include "search/ttable.hpp"
#include "search/worker.hpp"
#include "worker_access.hpp"

namespace tess {
namespace {

// Two positions of the bench: an open game with castling rights on both
// sides, and a middlegame full of tactics.
constexpr const char* Italian =
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
constexpr const char* Kiwi = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// Iterations up to this depth (the NominalDepth of the last is one more).
constexpr int Depth = 6;

// What a search answers, in a form two answers can be compared in.
struct Outcome {
    Move best;
    Move reply;
    int score = 0;
    int depth = 0;
    std::int64_t nodes = 0;
    std::vector<Move> line;
    bool operator==(const Outcome&) const = default;
};

Outcome OutcomeOf(const SearchResult& r) {
    return {r.best, r.reply, r.score, r.depth, r.nodes, r.line};
}

// A request for fen searched to Depth with no clock, book or control. Set up
// before any thread starts: nothing of it is shared but the read-only tables.
SearchRequest RequestFor(const char* fen) {
    SearchRequest request;
    request.position = Position{};
    EXPECT_EQ(SetUpFromFen(request.position, fen), "") << fen;
    request.depth = Depth;
    return request;
}

// One search on a fresh worker.
Outcome SearchOnce(const SearchRequest& request, TranspositionTable& table) {
    auto worker = std::make_unique<Worker>(table);
    return OutcomeOf(worker->Think(request));
}

// The legal root moves of a request's position.
std::vector<Move> RootMoves(const SearchRequest& request) {
    TranspositionTable table(1);
    auto worker = std::make_unique<Worker>(table);
    Inside(*worker).pos = request.position;
    const int last = worker->PrepareRoot();
    std::vector<Move> moves;
    for (int i = PlySlots; i <= last; ++i)
        moves.push_back(Move{Inside(*worker).stack.MoveFrom[i], Inside(*worker).stack.MoveTo[i]});
    return moves;
}

bool Contains(const std::vector<Move>& moves, Move m) {
    for (const Move x : moves)
        if (x == m) return true;
    return false;
}

// Runs both searches on two threads released at the same moment.
template <class First, class Second>
void OnTwoThreads(First first, Second second) {
    std::atomic<int> ready{0};
    const auto startTogether = [&ready] {
        ready.fetch_add(1);
        while (ready.load() < 2) std::this_thread::yield();
    };
    std::thread a([&] {
        startTogether();
        first();
    });
    std::thread b([&] {
        startTogether();
        second();
    });
    a.join();
    b.join();
}

TEST(TwoSearches, EachOnItsOwnThreadAndTableGivesWhatItGivesAlone) {
    const SearchRequest italian = RequestFor(Italian);
    const SearchRequest kiwi = RequestFor(Kiwi);
    TranspositionTable aloneTable;
    const Outcome italianAlone = SearchOnce(italian, aloneTable);
    aloneTable.Clear();
    const Outcome kiwiAlone = SearchOnce(kiwi, aloneTable);
    ASSERT_EQ(italianAlone.depth, Depth);
    ASSERT_EQ(kiwiAlone.depth, Depth);

    TranspositionTable italianTable, kiwiTable;
    Outcome italianThreaded, kiwiThreaded;
    OnTwoThreads([&] { italianThreaded = SearchOnce(italian, italianTable); },
                 [&] { kiwiThreaded = SearchOnce(kiwi, kiwiTable); });
    EXPECT_EQ(italianThreaded, italianAlone);
    EXPECT_EQ(kiwiThreaded, kiwiAlone);
}

// Two workers on one table see each other's entries, so their node counts
// may differ from a search alone; each still completes its depth with a
// legal move of its own position.
TEST(TwoSearches, SharingOneTableEachGivesALegalMove) {
    const SearchRequest italian = RequestFor(Italian);
    const SearchRequest kiwi = RequestFor(Kiwi);
    const std::vector<Move> italianMoves = RootMoves(italian);
    const std::vector<Move> kiwiMoves = RootMoves(kiwi);
    TranspositionTable shared;
    for (int round = 0; round < 2; ++round) {
        Outcome italianThreaded, kiwiThreaded;
        // The second round searches the same position on both threads.
        const SearchRequest& second = round == 0 ? kiwi : italian;
        OnTwoThreads([&] { italianThreaded = SearchOnce(italian, shared); },
                     [&] { kiwiThreaded = SearchOnce(second, shared); });
        EXPECT_EQ(italianThreaded.depth, Depth) << round;
        EXPECT_TRUE(Contains(italianMoves, italianThreaded.best)) << round;
        EXPECT_EQ(kiwiThreaded.depth, Depth) << round;
        EXPECT_TRUE(Contains(round == 0 ? kiwiMoves : italianMoves, kiwiThreaded.best)) << round;
    }
}

// A control that says when the search has started polling.
class StartSignal : public SearchControl {
  public:
    std::atomic<bool> started{false};
    void Poll() override { started.store(true); }
};

TEST(TwoSearches, AStopFromAnotherThreadEndsTheSearch) {
    SearchRequest request = RequestFor(Kiwi);
    request.depth = MaxSearchDepth;
    StartSignal signal;
    request.control = &signal;
    TranspositionTable table;
    auto worker = std::make_unique<Worker>(table);
    SearchResult result;
    std::thread search([&] { result = worker->Think(request); });
    while (!signal.started.load()) std::this_thread::yield();
    worker->Stop();
    search.join();
    EXPECT_EQ(result.state, SearchStop);
    EXPECT_LT(result.depth, MaxSearchDepth);
    EXPECT_TRUE(Contains(RootMoves(request), result.best));
}

TEST(SearchThreads, OneThreadIsTheLoneWorkersSearch) {
    const SearchRequest kiwi = RequestFor(Kiwi);
    TranspositionTable aloneTable;
    const Outcome alone = SearchOnce(kiwi, aloneTable);
    TranspositionTable table;
    SearchThreads threads(table);
    threads.SetCount(3);
    threads.SetCount(1);  // helpers made and let go again leave no trace
    EXPECT_EQ(OutcomeOf(threads.Think(kiwi)), alone);
}

// A control that notes every thread it is called on.
class ThreadRecorder : public SearchControl {
  public:
    void Poll() override { Note(); }
    void Report(const SearchReport&) override { Note(); }
    std::vector<std::thread::id> seen;

  private:
    void Note() {
        const std::thread::id me = std::this_thread::get_id();
        if (seen.empty() || seen.back() != me) seen.push_back(me);
    }
};

// Several helpers on two cores, searching twice with the count changed in
// between: each search completes its depth with a legal move, only the
// calling thread sees the control, and the nodes are more than the deciding
// worker's own.
TEST(SearchThreads, HelpersSearchTheSameRootAndLeaveTheControlToTheMain) {
    TranspositionTable table;
    SearchThreads threads(table);
    for (const int count : {4, 2}) {
        threads.SetCount(count);
        EXPECT_EQ(threads.Count(), count);
        SearchRequest request = RequestFor(Kiwi);
        ThreadRecorder recorder;
        request.control = &recorder;
        const SearchResult result = threads.Think(request);
        EXPECT_EQ(result.depth, Depth) << count;
        EXPECT_TRUE(Contains(RootMoves(request), result.best)) << count;
        EXPECT_EQ(recorder.seen, std::vector<std::thread::id>{std::this_thread::get_id()});
        EXPECT_GT(result.nodes, Inside(threads.Main()).NodeCount) << count;
        EXPECT_EQ(result.nodes, Inside(threads.Main()).NodeCount + threads.HelperNodes()) << count;
        table.Clear();
    }
}

// A stop from another thread reaches the deciding worker and through it
// every helper: the search returns, and the next search runs again.
TEST(SearchThreads, AStopEndsEveryWorker) {
    TranspositionTable table;
    SearchThreads threads(table);
    threads.SetCount(3);
    SearchRequest request = RequestFor(Italian);
    request.depth = MaxSearchDepth;
    StartSignal signal;
    request.control = &signal;
    SearchResult result;
    std::thread search([&] { result = threads.Think(request); });
    while (!signal.started.load()) std::this_thread::yield();
    threads.Main().Stop();
    search.join();
    EXPECT_EQ(result.state, SearchStop);
    EXPECT_TRUE(Contains(RootMoves(request), result.best));

    const SearchRequest again = RequestFor(Italian);
    EXPECT_EQ(threads.Think(again).depth, Depth);
}

}  // namespace
}  // namespace tess
