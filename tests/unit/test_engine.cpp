// The engine as its front ends see it: the reports a search hands over, the
// lines it shows, the last line shown starting with the move played, and
// the table it keeps or replaces.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/request.hpp"
#include "search/analysis.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "search/strength.hpp"
#include "strong/nnue.hpp"
#include "strong/move.hpp"
#include "strong/movegen.hpp"

namespace tess {
namespace {

// A front end's control that keeps every report.
class Recorder : public SearchControl {
  public:
    // Kept in order of arrival as copies, so they can still be examined after the search has
    // returned.
    std::vector<SearchReport> reports;
    void Report(const SearchReport& report) override { reports.push_back(report); }
    std::vector<SearchReport> Of(SearchReport::Kind kind) const {
        std::vector<SearchReport> out;
        for (const SearchReport& r : reports)
            if (r.kind == kind) out.push_back(r);
        return out;
    }
};

class EngineTest : public ::testing::Test {
  protected:
    SearchResult Search(const std::string& fen, int depth, std::int64_t nodes = 0) {
        SearchRequest request;
        EXPECT_EQ(SetUpAnalysis(request.position, fen), "") << fen;
        // With nodes left at 0 the depth decides where the search ends; tests of the node limit
        // pass MaxSearchDepth instead.
        request.depth = depth;
        request.nodes = nodes;
        request.control = &recorder;
        // Each search starts with an empty record, so counts cover one search only. Pointers into
        // the old reports become invalid here.
        recorder.reports.clear();
        return engine->Search(request);
    }

    // A fixture object is built for each test, so table contents, level and line count set by one
    // test do not reach another.
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Recorder recorder;
};

constexpr const char* Italian =
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

TEST_F(EngineTest, EachIterationIsReportedAsAValueAndTheResultCarriesItsLine) {
    const SearchResult result = Search(Italian, 5);
    const auto iterations = recorder.Of(SearchReport::Kind::Iteration);
    ASSERT_EQ(iterations.size(), 5u);
    std::int64_t nodes = 0;
    for (std::size_t k = 0; k < iterations.size(); ++k) {
        const SearchReport& r = iterations[k];
        EXPECT_EQ(r.depth, static_cast<int>(k) + 1) << "depth as the user counts it";
        EXPECT_EQ(r.line, 1);
        EXPECT_EQ(r.lines, 1);
        EXPECT_GE(r.seldepth, r.depth - 1);
        // Node counts are running totals over the whole search, not per iteration, so they may not
        // fall from one depth to the next.
        EXPECT_GE(r.nodes, nodes);
        nodes = r.nodes;
        EXPECT_FALSE(r.moves.empty());
    }
    EXPECT_EQ(result.depth, 5);
    EXPECT_EQ(result.line, iterations.back().moves);
    EXPECT_EQ(result.score, iterations.back().score);
    // Guards the two index reads below: the reply is the second move of the line, so a line of one
    // move has none to compare.
    ASSERT_GE(result.line.size(), 2u);
    EXPECT_EQ(result.best, result.line[0]);
    EXPECT_EQ(result.reply, result.line[1]);
    EXPECT_EQ(result.nodes, engine->Nodes());
}

TEST_F(EngineTest, LinesAreShownAsAskedAndALevelShowsNoMoreThanThat) {
    engine->SetLines(3);
    Search(Italian, 4);
    auto iterations = recorder.Of(SearchReport::Kind::Iteration);
    ASSERT_EQ(iterations.size(), 12u);
    for (std::size_t k = 0; k < iterations.size(); k += 3) {
        std::set<std::string> firsts;
        for (int n = 0; n < 3; ++n) {
            const SearchReport& r = iterations[k + n];
            EXPECT_EQ(r.line, n + 1);
            EXPECT_EQ(r.lines, 3);
            firsts.insert(std::to_string(r.moves.front().from) + "-" +
                          std::to_string(r.moves.front().to));
            if (n > 0) {
                EXPECT_LE(r.score, iterations[k + n - 1].score) << "best first";
            }
        }
        EXPECT_EQ(firsts.size(), 3u) << "three different first moves";
    }

    // A level searches several lines; a front end that asked for one sees one.
    engine->SetLines(1);
    engine->SetLevel(LevelOfRating(1600));
    Search(Italian, 3);
    iterations = recorder.Of(SearchReport::Kind::Iteration);
    ASSERT_FALSE(iterations.empty());
    for (const SearchReport& r : iterations) {
        EXPECT_EQ(r.line, 1);
        EXPECT_EQ(r.lines, 1);
    }
}

// A search cut short by its node limit plays the best move of the cut
// iteration; the last line shown starts with that move.
TEST_F(EngineTest, TheLastLineShownStartsWithTheMovePlayed) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    std::size_t cut = 0;
    // The depth is set to its maximum, so the node limit is what ends these searches. Three
    // different limits make it likelier that one of them falls inside an iteration, which the
    // final check on cut requires.
    for (const std::int64_t nodes : {50, 700, 6000}) {
        const SearchResult result = Search(fen, MaxSearchDepth, nodes);
        cut += recorder.Of(SearchReport::Kind::CutIteration).size();
        // Ends on the latest report of either kind that carries a line, so a cut iteration
        // replaces the completed one before it. The pointer refers into recorder.reports and is
        // used before the next search clears them.
        const SearchReport* last = nullptr;
        for (const SearchReport& r : recorder.reports)
            if (r.kind == SearchReport::Kind::Iteration ||
                r.kind == SearchReport::Kind::CutIteration)
                last = &r;
        ASSERT_NE(last, nullptr) << nodes;
        ASSERT_FALSE(last->moves.empty()) << nodes;
        EXPECT_EQ(last->moves.front(), result.best) << nodes;
        EXPECT_NE(result.best.from, 0) << nodes;
        engine->NewGame();
    }
    EXPECT_GT(cut, 0u) << "at least one search ended in an iteration whose line was not shown";
}

TEST_F(EngineTest, TheSameTableSizeKeepsTheTableAnotherEmptiesIt) {
    Search(Italian, 5);
    const int filled = engine->HashFull();
    // If the table were empty here, finding the same fill after the first resize would prove
    // nothing.
    ASSERT_GT(filled, 0);
    EXPECT_TRUE(engine->SetHashMegabytes(engine->HashMegabytes()));
    EXPECT_EQ(engine->HashFull(), filled);
    EXPECT_TRUE(engine->SetHashMegabytes(1));
    EXPECT_EQ(engine->HashMegabytes(), 1);
    EXPECT_EQ(engine->HashFull(), 0);
    // A size of 0 is not refused: the call succeeds and the table gets MinHashMegabytes.
    EXPECT_TRUE(engine->SetHashMegabytes(0)) << "clamped to the smallest table";
    EXPECT_EQ(engine->HashMegabytes(), MinHashMegabytes);
}

// The evaluation chosen is the one the strong search plays with, and
// choosing again brings the same search back.
TEST_F(EngineTest, TheStrongSearchPlaysWithTheEvaluationChosen) {
    engine->SetAlgorithm(SearchAlgorithmKind::Strong);
    auto nodesWith = [&](EvaluationKind kind) {
        engine->SetEvaluation(kind);
        engine->NewGame();
        return Search(Italian, 8).nodes;
    };
    const std::int64_t hand = nodesWith(EvaluationKind::Hand);
    const std::int64_t network = nodesWith(EvaluationKind::Network);
    EXPECT_NE(hand, network);
    EXPECT_EQ(nodesWith(EvaluationKind::Hand), hand);
    EXPECT_EQ(nodesWith(EvaluationKind::Network), network);
}

// A network file that cannot be used is refused with the reason, and the
// network in use stays.
TEST_F(EngineTest, ABrokenNetworkFileLeavesTheNetworkInUse) {
    // Names of this run's own: test runs side by side never share a file.
    const std::string dir = std::filesystem::temp_directory_path().string() + "/tessaline_engine_" +
                            std::to_string(std::random_device{}());
    const std::string good = dir + "_good.tsln";
    const std::string bad = dir + "_bad.tsln";
    std::vector<std::uint8_t> bytes = strong::nnue::Serialize(*strong::nnue::BuiltInNetwork());
    ASSERT_EQ(strong::nnue::SaveFile(good, *strong::nnue::BuiltInNetwork()), "");
    bytes.resize(bytes.size() / 2);
    {
        std::ofstream out(bad, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(engine->NetworkName(), Engine::BuiltInNetworkName);
    const std::string missing = engine->LoadNetwork(dir + "/tessaline_no_such.tsln");
    EXPECT_NE(missing.find("cannot open"), std::string::npos) << missing;
    EXPECT_NE(missing.find("stays <built-in>"), std::string::npos) << missing;
    EXPECT_EQ(engine->LoadNetwork(good), "");
    EXPECT_EQ(engine->NetworkName(), good);
    const std::string cut = engine->LoadNetwork(bad);
    EXPECT_NE(cut.find("wrong size"), std::string::npos) << cut;
    EXPECT_EQ(engine->NetworkName(), good);
    EXPECT_EQ(engine->LoadNetwork(""), "");
    EXPECT_EQ(engine->NetworkName(), Engine::BuiltInNetworkName);
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

// The engine's standard-chess door: its limits (nodes, a mate to find), the
// mates it proves, and a score for every search, in both searches.
class EngineControlRecorder : public EngineControl {
  public:
    std::vector<EngineReport> reports;
    void Report(const EngineReport& report) override { reports.push_back(report); }
    std::vector<EngineReport> Iterations() const {
        std::vector<EngineReport> out;
        for (const EngineReport& r : reports)
            if (r.kind == EngineReport::Kind::Iteration) out.push_back(r);
        return out;
    }
};

class EngineGoTest : public ::testing::TestWithParam<SearchAlgorithmKind> {
  protected:
    EngineGoTest() { engine->SetAlgorithm(GetParam()); }

    EngineResult Go(const std::string& fen, int depth, std::int64_t nodes = 0, int mate = 0,
                    std::vector<std::string> rootMoves = {}) {
        EXPECT_EQ(game.SetUp(fen), "") << fen;
        EngineRequest request;
        request.game = &game;
        request.depth = depth;
        request.nodes = nodes;
        request.mate = mate;
        request.control = &recorder;
        for (const std::string& text : rootMoves) {
            const strong::Move m = strong::FindMove(game.Current(), text);
            EXPECT_TRUE(m) << text;
            request.rootMoves.push_back(m);
        }
        recorder.reports.clear();
        return engine->Go(request);
    }
    bool Strong() const { return GetParam() == SearchAlgorithmKind::Strong; }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    ChessGame game;
    EngineControlRecorder recorder;
};

TEST_P(EngineGoTest, ANodeLimitStopsAtItOrWithinOnePercentAbove) {
    const char* fens[] = {Italian, "8/2k5/3p4/p2P1p2/P2P1P2/8/4K3/8 w - - 0 1"};
    // The strong search's helpers count every thread's nodes as the main
    // thread does; the classic one's look at their share, so that their
    // total depends on how the threads were scheduled.
    const int threadCounts = Strong() ? 2 : 1;
    for (int threads = 1; threads <= threadCounts; ++threads) {
        engine->SetThreads(threads);
        for (const char* fen : fens) {
            for (const std::int64_t limit : {300, 1000, 4000, 30000}) {
                engine->NewGame();
                const EngineResult result = Go(fen, MaxSearchDepth, limit);
                EXPECT_GE(result.nodes, limit) << fen << ", threads " << threads;
                EXPECT_LE(result.nodes, limit + limit / 100) << fen << ", threads " << threads;
                EXPECT_TRUE(result.best) << fen;
            }
        }
    }
}

TEST_P(EngineGoTest, AMateLimitEndsTheSearchOnceSuchAMateIsFound) {
    // Mate in 7 (Qb1-b6 and the king walks up); no mate within 2.
    const char* fen = "k7/8/8/8/8/8/8/1Q2K3 w - - 0 1";
    EngineResult result = Go(fen, 40, 0, 7);
    ASSERT_TRUE(result.score.mate);
    EXPECT_GT(result.score.value, 0);
    EXPECT_LE(result.score.value, 7);
    const int depth = result.depth;
    EXPECT_LT(depth, 40) << "ended by the mate, not the depth";
    // The classic search ends at its first mate anyway.
    if (!Strong()) return;
    // A mate in more than 2 does not end it: from fresh tables it searches
    // exactly as a search with no mate limit.
    engine->NewGame();
    const EngineResult unlimited = Go(fen, depth + 10, 0, 0);
    engine->NewGame();
    result = Go(fen, depth + 10, 0, 2);
    EXPECT_EQ(result.depth, unlimited.depth) << "a mate in more than 2 does not end it";
    EXPECT_EQ(result.nodes, unlimited.nodes);
}

TEST_P(EngineGoTest, AnOnlyMoveIsPlayedAtOnceWithAScore) {
    struct Case {
        const char* fen;
        std::vector<std::string> rootMoves;
        const char* best;
        bool draw;
    };
    const Case cases[] = {
        // One move allowed of many; the only legal move; bare kings.
        {Italian, {"e1g1"}, "e1g1", false},
        {"7k/8/8/8/8/8/6Q1/K7 b - - 0 1", {}, "h8h7", false},
        {"8/8/8/8/8/8/8/K1k5 w - - 0 1", {}, "a1a2", true},
    };
    for (const Case& c : cases) {
        const EngineResult result = Go(c.fen, MaxSearchDepth, 0, 0, c.rootMoves);
        EXPECT_EQ(strong::MoveText(result.best), c.best) << c.fen;
        const auto iterations = recorder.Iterations();
        ASSERT_FALSE(iterations.empty()) << c.fen;
        EXPECT_EQ(iterations.back().score, result.score) << c.fen;
        EXPECT_EQ(iterations.back().moves.front(), result.best) << c.fen;
        if (c.draw) {
            EXPECT_EQ(result.score, EngineScore{}) << c.fen;
        }
    }
}

// Above the classic levels the strong search plays, whichever is chosen:
// within the level's node budget, showing the lines asked for, the last
// line shown starting with the move played, and the same moves again from
// the same seed.
TEST_P(EngineGoTest, AStrongLevelKeepsToItsBudgetAndItsSeed) {
    const PlayingLevel level = LevelOfRating(2000);
    ASSERT_EQ(level.search, LevelSearch::Strong);
    engine->SetLevel(level);
    const char* fens[] = {Italian, "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
                          "8/5pk1/6p1/3R4/5P2/6PK/r7/8 b - - 0 40"};
    std::vector<std::string> played[2];
    for (auto& moves : played) {
        engine->NewGame();
        engine->SeedLevel(5);
        for (const char* fen : fens) {
            const EngineResult result = Go(fen, MaxSearchDepth);
            EXPECT_LE(result.nodes, level.strong.nodes + level.strong.nodes / 100) << fen;
            const EngineReport* last = nullptr;
            for (const EngineReport& r : recorder.reports) {
                if (r.kind == EngineReport::Kind::Iteration) {
                    EXPECT_EQ(r.lines, 1) << fen;
                    last = &r;
                }
                if (r.kind == EngineReport::Kind::CutIteration) last = &r;
            }
            ASSERT_NE(last, nullptr) << fen;
            EXPECT_EQ(last->moves.front(), result.best) << fen;
            moves.push_back(strong::MoveText(result.best));
        }
    }
    EXPECT_EQ(played[0], played[1]);
}

INSTANTIATE_TEST_SUITE_P(BothSearches, EngineGoTest,
                         ::testing::Values(SearchAlgorithmKind::Classic,
                                           SearchAlgorithmKind::Strong),
                         [](const auto& info) {
                             return info.param == SearchAlgorithmKind::Strong ? "Strong"
                                                                              : "Classic";
                         });

}  // namespace
}  // namespace tess
