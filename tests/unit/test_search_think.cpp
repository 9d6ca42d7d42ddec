// Think: known answers, the result it hands back, the limits of a request,
// stop and the ponder hit through the control, and the search on the
// opponent's time.
#include <gtest/gtest.h>

#include "search/state.hpp"
#include "test_search_fixture.hpp"
#include "worker_access.hpp"

namespace tess {
namespace {

using ThinkTest = searchtest::SearchTest;

TEST_F(ThinkTest, KnownAnswers) {
    struct Case {
        const char* fen;
        int depth;
        const char* best;
        int score;  // 0: any score
    };
    const Case cases[] = {
        // Mate in one (ply 3) and in two (ply 5): 10000 - 7p.
        {"6k1/5ppp/8/8/8/8/8/K2R4 w - - 0 1", 3, "d1d8", 10000 - 7 * 3},
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 6, nullptr, 10000 - 7 * 5},
        // A queen left hanging is taken.
        {"4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", 4, "d1d5", 0},
        // The same for the engine playing Black.
        {"3rk3/8/8/8/3Q4/8/8/4K3 b - - 0 1", 4, "d8d4", 0},
    };
    for (const Case& c : cases) {
        SetUpSearch(c.fen, c.depth);
        const auto lines = ThinkRecorded();
        ASSERT_FALSE(lines.empty()) << c.fen;
        if (c.best != nullptr) {
            EXPECT_EQ(Text(Inside(w).ChosenMove), c.best) << c.fen;
        }
        EXPECT_EQ(result.best, Inside(w).ChosenMove) << c.fen;
        EXPECT_EQ(result.score, lines.back().score) << c.fen;
        EXPECT_EQ(result.depth, lines.back().depth) << c.fen;
        if (c.score != 0) {
            EXPECT_EQ(lines.back().score, c.score) << c.fen;
            // A mate score ends the iterations with the line that found it.
            EXPECT_LT(lines.back().depth, c.depth) << c.fen;
        }
    }
}

TEST_F(ThinkTest, CheckmatedAtTheRootPrintsOneLineAndResigns) {
    SetUpSearch("7k/6Q1/5K2/8/8/8/8/8 b - - 0 1", 6);
    const auto lines = ThinkRecorded();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].depth, 1);
    EXPECT_EQ(lines[0].score, -32000);
    EXPECT_EQ(lines[0].pv, "");
    EXPECT_EQ(Inside(w).ChosenMove.from, 0);
    EXPECT_EQ(result.best, Move{});
    EXPECT_EQ(result.score, -32000);
    EXPECT_TRUE(result.line.empty());
}

TEST_F(ThinkTest, SearchIsDeterministicAndKeepsThePositionIntact) {
    const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    SetUpSearch(fen, 5);
    const auto before = searchtest::PositionSnapshot::Take(w);
    const auto first = ThinkRecorded();
    auto after = searchtest::PositionSnapshot::Take(w);
    EXPECT_EQ(Inside(w).stack.Ply, 1);
    after.nominalDepth = before.nominalDepth;  // left at the last iteration
    after.ply = before.ply;
    EXPECT_EQ(after, before);
    SetUpSearch(fen, 5);
    const auto second = ThinkRecorded();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(first[k].score, second[k].score);
        EXPECT_EQ(first[k].nodes, second[k].nodes);
        EXPECT_EQ(first[k].pv, second[k].pv);
    }
}

// The result describes the last completed iteration: its line as the PV row
// the worker reported, the expected reply as the line's second move, its
// node count as the worker's.
TEST_F(ThinkTest, TheResultHoldsTheLastIterationsLineAndReply) {
    SetUpSearch("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 4);
    const auto lines = ThinkRecorded();
    ASSERT_EQ(lines.size(), 4u);
    std::string text;
    for (const Move m : result.line) text += Text(m) + " ";
    EXPECT_EQ(text, lines.back().pv);
    ASSERT_GE(result.line.size(), 2u);
    EXPECT_EQ(result.best, result.line[0]);
    EXPECT_EQ(result.reply, result.line[1]);
    EXPECT_EQ(result.nodes, Inside(w).NodeCount);
    EXPECT_EQ(result.depth, 4);
    EXPECT_EQ(result.state, SearchRunning);
    EXPECT_FALSE(result.ponderHit);
}

TEST_F(ThinkTest, OnlyTheAllowedRootMovesAreSearched) {
    // Taking the hanging queen is best, but only the king's moves are allowed.
    const char* fen = "4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1";
    SetUpSearch(fen, 4);
    ThinkRecorded();
    EXPECT_EQ(Text(result.best), "d1d5");
    SetUpSearch(fen, 4);
    request.rootMoves = {Move{25, 35}, Move{25, 26}};  // e1e2, e1f1
    ThinkRecorded();
    EXPECT_TRUE(Text(result.best) == "e1e2" || Text(result.best) == "e1f1") << Text(result.best);
    // A single allowed move is played at once, as an only move.
    SetUpSearch(fen, 4);
    request.rootMoves = {Move{25, 35}};
    EXPECT_TRUE(ThinkRecorded().empty());
    EXPECT_EQ(Text(result.best), "e1e2");
}

TEST_F(ThinkTest, ANodeLimitStopsTheSearchWithAMove) {
    SetUpSearch("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 40);
    request.nodes = 5000;
    ThinkRecorded();
    EXPECT_EQ(result.state, SearchStop);
    EXPECT_GE(result.nodes, 5000);
    EXPECT_LT(result.depth, 40);
    EXPECT_NE(result.best.from, 0);
}

// A control that stops the search, or hands it a ponder hit, at a given poll.
class ActingControl : public searchtest::RecordingControl {
  public:
    enum class Act { Stop, PonderHit } act = Act::Stop;
    int atPoll = -1;  // -1: never acts
    int polls = 0;
    int ponderLimitReports = 0;
    // The worker it acts on.
    Worker* worker = nullptr;
    void Poll() override {
        if (++polls != atPoll) return;
        if (act == Act::Stop) {
            worker->Stop();
        } else {
            worker->PonderHit();
        }
    }
    void Report(const SearchReport& r) override {
        if (r.kind == SearchReport::Kind::PonderLimit) ++ponderLimitReports;
        RecordingControl::Report(r);
    }
};

// A time policy that counts what it is told and may declare the time spent.
class CountingPolicy : public TimePolicy {
  public:
    bool expired = false;
    bool ponderHitSpends = false;
    int expiredAsked = 0;
    int ponderHits = 0;
    bool Expired() override {
        ++expiredAsked;
        return expired;
    }
    bool PonderHit() override {
        ++ponderHits;
        return ponderHitSpends;
    }
};

TEST_F(ThinkTest, AStopFromTheControlEndsTheSearchWithTheBestMoveSoFar) {
    ActingControl control;
    control.atPoll = 2000;
    SetUpSearch("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 40);
    request.control = &control;
    control.root = &request.position;
    control.worker = &w;
    result = w.Think(request);
    EXPECT_EQ(result.state, SearchStop);
    EXPECT_GE(control.polls, 2000);
    EXPECT_NE(result.best.from, 0);
    EXPECT_EQ(result.depth, static_cast<int>(control.lines.size()));
}

// On the opponent's time the clock is never asked and only the depth limit
// ends the search: iterations 2 to 49 are reported, then the pondering limit.
TEST_F(ThinkTest, OnTheOpponentsTimeOnlyTheDepthLimitEndsTheSearch) {
    struct Case {
        int depth;
        std::size_t lines;
        int limitReports;
    };
    // A lower depth limit (an "sd 3") ends the search quietly.
    for (const Case c : {Case{49, 48, 1}, Case{3, 3, 0}}) {
        ActingControl control;
        CountingPolicy clock;
        clock.expired = true;
        SetUpSearch("8/8/4k3/8/8/8/8/K7 w - - 0 1", c.depth);  // bare kings: cheap iterations
        request.control = &control;
        control.root = &request.position;
        control.worker = &w;
        request.time = &clock;
        request.mode = SearchMode::Ponder;
        result = w.Think(request);
        ASSERT_EQ(control.lines.size(), c.lines) << c.depth;
        EXPECT_EQ(control.lines.back().depth, static_cast<int>(c.lines)) << c.depth;
        EXPECT_EQ(control.ponderLimitReports, c.limitReports) << c.depth;
        EXPECT_EQ(clock.expiredAsked, 0) << c.depth;
        // The search counts as one that ended on its own.
        EXPECT_EQ(result.state, SearchRunning) << c.depth;
        EXPECT_FALSE(result.ponderHit) << c.depth;
    }
}

TEST_F(ThinkTest, APonderHitMakesTheSearchTheEnginesOwn) {
    const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    for (const bool spent : {false, true}) {
        ActingControl control;
        control.act = ActingControl::Act::PonderHit;
        control.atPoll = 50;
        CountingPolicy clock;
        clock.ponderHitSpends = spent;
        SetUpSearch(fen, 5);
        request.control = &control;
        control.root = &request.position;
        control.worker = &w;
        request.time = &clock;
        request.mode = SearchMode::Ponder;
        result = w.Think(request);
        EXPECT_EQ(clock.ponderHits, 1) << spent;
        EXPECT_TRUE(result.ponderHit) << spent;
        // A hit after the move's time has run out ends the search at once;
        // otherwise the clock is asked from the hit on.
        EXPECT_EQ(result.state, spent ? SearchStop : SearchRunning) << spent;
        if (!spent) {
            EXPECT_GT(clock.expiredAsked, 0);
        }
        EXPECT_NE(result.best.from, 0) << spent;
    }
    // A ponder hit outside a search on the opponent's time changes nothing.
    ActingControl control;
    control.act = ActingControl::Act::PonderHit;
    control.atPoll = 50;
    CountingPolicy clock;
    SetUpSearch(fen, 5);
    request.control = &control;
    control.root = &request.position;
    control.worker = &w;
    request.time = &clock;
    result = w.Think(request);
    EXPECT_EQ(clock.ponderHits, 0);
    EXPECT_EQ(result.depth, 5);
}

}  // namespace
}  // namespace tess
