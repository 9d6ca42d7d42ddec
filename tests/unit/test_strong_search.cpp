// The strong search through the engine, as a front end sees it: its moves
// and scores in the forms every front end reads, mates and draws, root move
// limits, several lines and threads, ponder hits, and a bench that gives the
// same count every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/gamemove.hpp"
#include "engine/bench.hpp"
#include "engine/engine.hpp"
#include "engine/frontend.hpp"
#include "engine/request.hpp"
#include "search/analysis.hpp"
#include "search/control.hpp"
#include "search/limits.hpp"
#include "engine/strong.hpp"
#include "strong/movegen.hpp"
#include "strong/search.hpp"

namespace tess {
namespace {

class Recorder : public SearchControl {
  public:
    std::vector<SearchReport> reports;
    // Called at the first poll (then forgotten).
    std::function<void()> onPoll;
    void Poll() override {
        if (onPoll) {
            auto call = std::move(onPoll);
            onPoll = nullptr;
            call();
        }
    }
    void Report(const SearchReport& report) override { reports.push_back(report); }
    std::vector<SearchReport> Iterations() const {
        std::vector<SearchReport> out;
        for (const SearchReport& r : reports)
            if (r.kind == SearchReport::Kind::Iteration) out.push_back(r);
        return out;
    }
};

class StrongSearchTest : public ::testing::Test {
  protected:
    StrongSearchTest() { engine->SetAlgorithm(SearchAlgorithmKind::Strong); }

    SearchRequest Request(const std::string& fen, int depth) {
        SearchRequest request;
        EXPECT_EQ(SetUpAnalysis(request.position, fen), "") << fen;
        request.depth = depth;
        request.control = &recorder;
        return request;
    }
    SearchResult Search(const SearchRequest& request) {
        recorder.reports.clear();
        root = request.position;
        return engine->Search(request);
    }
    std::string Text(Move m) const { return MoveTextOf(root, m); }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Recorder recorder;
    Position root;
};

TEST_F(StrongSearchTest, FindsMatesAndShowsThemAsTheFrontEndsCountThem) {
    struct Case {
        const char* fen;
        const char* best;
        int mateIn;  // in moves, negative when the side to move is mated
    };
    const Case cases[] = {
        // Back-rank mates in one, for White and for Black to move.
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "a1a8", 1},
        {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1", 1},
        // Black to move is mated next move whatever it plays.
        {"7k/8/6KQ/8/8/8/8/8 b - - 0 1", nullptr, -1},
    };
    for (const Case& c : cases) {
        // As analysis: no shortcut for an only move.
        SearchRequest request = Request(c.fen, 8);
        request.mode = SearchMode::Analysis;
        const SearchResult result = Search(request);
        ASSERT_NE(result.best.from, 0) << c.fen;
        if (c.best != nullptr) {
            EXPECT_EQ(Text(result.best), c.best) << c.fen;
        }
        const ShownScore shown = ShowScore(result.score);
        if (c.mateIn != 0) {
            EXPECT_TRUE(shown.mate) << c.fen;
            EXPECT_EQ(shown.value, c.mateIn) << c.fen;
        }
    }
}

TEST_F(StrongSearchTest, FindsShortMatesGivenByQuietChecksAtAModestDepth) {
    // Lone kings against queens, rooks and knights, where the mating move is
    // a quiet check that the static evaluation, far below what the search
    // finds, would have futility or the move count leave out.
    struct Case {
        const char* fen;
        int mateIn;  // in moves, negative when the side to move is mated
    };
    const Case cases[] = {
        {"7Q/8/3N4/8/8/8/3K4/5k2 w - - 0 1", 2},
        {"8/8/8/8/R6R/8/6K1/3k4 w - - 0 1", 2},
        {"1K6/8/8/8/R2R4/8/8/6k1 w - - 0 1", 2},
        {"8/8/8/8/8/1Q6/1K1k4/2N5 w - - 0 1", 2},
        {"3k4/8/7R/6K1/8/5R2/8/8 w - - 0 1", 3},
        {"8/8/3R2K1/8/8/8/Q7/6k1 b - - 0 1", -1},
        {"5K1k/8/1Q6/8/8/5N2/8/8 b - - 0 1", -2},
        {"5R2/8/8/3Q4/8/8/4K3/6k1 b - - 0 1", -2},
    };
    for (const Case& c : cases) {
        SearchRequest request = Request(c.fen, 8);
        request.mode = SearchMode::Analysis;
        const ShownScore shown = ShowScore(Search(request).score);
        EXPECT_TRUE(shown.mate) << c.fen;
        EXPECT_EQ(shown.value, c.mateIn) << c.fen;
    }
}

TEST_F(StrongSearchTest, LinesAreLegalAndWhollyShown) {
    // Castling both ways, en passant and promotions on the board, with
    // Black to move (the board turned).
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    };
    for (const char* fen : fens) {
        const SearchResult result = Search(Request(fen, 7));
        const auto iterations = recorder.Iterations();
        ASSERT_FALSE(iterations.empty()) << fen;
        for (const SearchReport& r : iterations) {
            const std::string text =
                LineTextOf(root, r.moves.data(), static_cast<int>(r.moves.size()));
            // LineTextOf stops at the first move not legal where it stands.
            const auto words = static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ') + 1);
            EXPECT_EQ(words, r.moves.size()) << fen << ": " << text;
        }
        EXPECT_EQ(result.best, iterations.back().moves.front());
    }
}

TEST_F(StrongSearchTest, DrawsAreScoredAsDraws) {
    // A queen up, but the halfmove clock stands at 99 and no capture or
    // mate is to be had: every move ends the game drawn.
    SearchResult result = Search(Request("7k/8/8/8/8/8/2Q5/K7 w - - 99 80", 6));
    EXPECT_EQ(result.score, 0);
    // Bare kings and a knight cannot mate.
    result = Search(Request("8/8/3k4/8/8/2NK4/8/8 w - - 0 1", 6));
    EXPECT_EQ(result.score, 0);

}

TEST(StrongSearcherTest, AMoveBackToAPositionOfTheGameIsADraw) {
    // A queen up: the search's favourite move is played, both sides go
    // back, and now that move would repeat a position of the game.
    strong::Board board;
    ASSERT_EQ(board.FromFen("7k/8/8/8/8/8/2Q5/K7 w - - 0 1"), "");
    strong::Searcher searcher;
    strong::SearchHooks hooks;
    strong::SearchLimits limits;
    limits.depth = 6;
    const strong::SearchOutcome first = searcher.Run(board, limits, hooks);
    const strong::Move a = first.best;
    ASSERT_TRUE(a);
    ASSERT_FALSE(a.IsCapture());
    ASSERT_GT(first.lines.front().score, 500);

    std::vector<strong::Key> earlier{board.HashKey()};
    strong::Board now = board;
    strong::Undo undo;
    now.MakeMove(a, undo);
    earlier.push_back(now.HashKey());
    // Black's king steps somewhere and back; White's piece goes back too.
    strong::MoveList replies;
    strong::GenerateMoves(now, replies);
    ASSERT_FALSE(replies.empty());
    const strong::Move b = replies[0];
    now.MakeMove(b, undo);
    earlier.push_back(now.HashKey());
    const auto back = [](const strong::Board& on, strong::Move m) {
        return strong::FindMove(on, strong::SquareText(m.To()) + strong::SquareText(m.From()));
    };
    const strong::Move aBack = back(now, a);
    ASSERT_TRUE(aBack);
    now.MakeMove(aBack, undo);
    earlier.push_back(now.HashKey());
    const strong::Move bBack = back(now, b);
    ASSERT_TRUE(bBack);
    now.MakeMove(bBack, undo);
    ASSERT_EQ(now.HashKey(), board.HashKey());

    limits.earlier = earlier;
    searcher.ClearHash();
    const strong::SearchOutcome second = searcher.Run(now, limits, hooks);
    EXPECT_NE(second.best, a);
    EXPECT_GT(second.lines.front().score, 500);
}

TEST_F(StrongSearchTest, RootMovesLinesAndThreadsWorkTogether) {
    const std::string fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    engine->SetThreads(2);
    engine->SetLines(3);
    SearchRequest request = Request(fen, 8);
    Move allowed[4];
    const char* texts[] = {"a2a3", "h2h3", "b1c3", "d2d3"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(IsLegalMoveText(request.position, texts[i], &allowed[i]));
        request.rootMoves.push_back(allowed[i]);
    }
    const SearchResult result = Search(request);
    ASSERT_EQ(result.lines.size(), 3u);
    std::set<std::string> firsts;
    for (std::size_t k = 0; k < result.lines.size(); ++k) {
        const std::string first = Text(result.lines[k].moves.front());
        EXPECT_TRUE(std::find(std::begin(texts), std::end(texts), first) != std::end(texts))
            << first;
        firsts.insert(first);
        if (k > 0) {
            EXPECT_LE(result.lines[k].score, result.lines[k - 1].score);
        }
    }
    EXPECT_EQ(firsts.size(), 3u) << "each line starts with another move";
    EXPECT_EQ(result.best, result.lines.front().moves.front());
    // The last iteration's reports: three numbered lines.
    const auto iterations = recorder.Iterations();
    ASSERT_GE(iterations.size(), 3u);
    EXPECT_EQ(iterations.back().line, 3);
    EXPECT_EQ(iterations.back().lines, 3);
    EXPECT_EQ(engine->Threads(), 2);
}

TEST_F(StrongSearchTest, StopsWhenToldAndAPonderHitMakesTheSearchItsOwn) {
    const std::string fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    // Analysis to the deepest depth ends only on a stop.
    SearchRequest request = Request(fen, MaxSearchDepth);
    request.mode = SearchMode::Analysis;
    int polls = 0;
    struct Stopper : Recorder {
        Engine* engine = nullptr;
        int* polls = nullptr;
        void Poll() override {
            if (++*polls == 20) engine->Stop();
        }
    } stopper;
    stopper.engine = engine.get();
    stopper.polls = &polls;
    request.control = &stopper;
    SearchResult result = engine->Search(request);
    EXPECT_EQ(result.state, SearchStop);
    EXPECT_NE(result.best.from, 0);

    // A ponder search given a ponder hit at its first poll then ends at
    // its depth as the engine's own search. The table starts empty, so
    // that the search is long enough to poll at all.
    engine->ClearHash();
    request = Request(fen, 10);
    request.mode = SearchMode::Ponder;
    recorder.onPoll = [this] { EXPECT_FALSE(engine->PonderHit()); };
    result = Search(request);
    EXPECT_TRUE(result.ponderHit);
    EXPECT_EQ(result.depth, 10);
    EXPECT_FALSE(engine->OnOpponentsTime());
}

TEST_F(StrongSearchTest, TheBenchCountsTheSameNodesEveryRunAndTheClassicIsUntouched) {
    const BenchTotals first = RunBench(*engine, 7);
    const BenchTotals second = RunBench(*engine, 7);
    EXPECT_GT(first.nodes, 0);
    EXPECT_EQ(first.nodes, second.nodes);
    // Back on the classic search, it counts as an engine that never left it.
    engine->SetAlgorithm(SearchAlgorithmKind::Classic);
    const BenchTotals classic = RunBench(*engine, 3);
    Engine fresh;
    EXPECT_EQ(classic.nodes, RunBench(fresh, 3).nodes);
    engine->SetAlgorithm(SearchAlgorithmKind::Strong);
    EXPECT_EQ(RunBench(*engine, 7).nodes, first.nodes);
}

// The engine's own search of a game's position, in standard chess.
class StrongGoTest : public ::testing::Test {
  protected:
    StrongGoTest() { engine->SetAlgorithm(SearchAlgorithmKind::Strong); }

    EngineResult Go(const std::string& fen, int depth) {
        EXPECT_EQ(game.SetUp(fen), "") << fen;
        EngineRequest request;
        request.game = &game;
        request.depth = depth;
        request.control = &reports;
        reports.lines.clear();
        return engine->Go(request);
    }

    struct Reports : EngineControl {
        std::vector<EngineReport> lines;
        void Report(const EngineReport& r) override {
            if (r.kind == EngineReport::Kind::Iteration) lines.push_back(r);
        }
    } reports;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    ChessGame game;
};

TEST_F(StrongGoTest, AMateEndsTheSearchOnlyOnceNoShorterOneCanBeLeft) {
    // Mate in one: proven at depth 2, where it ends.
    EngineResult result = Go("6k1/5ppp/8/8/8/8/1Q3PPP/6K1 w - - 0 1", 20);
    EXPECT_EQ(result.score, (EngineScore{true, 1}));
    EXPECT_EQ(result.depth, 2);
    // KQK: the first mate shown is far longer than the one found deeper,
    // and the search goes on to find it.
    result = Go("8/8/8/5k2/8/8/8/Q3K3 w - - 0 1", 24);
    int first = 0;
    for (const EngineReport& r : reports.lines)
        if (first == 0 && r.score.mate) first = r.score.value;
    ASSERT_GT(first, 0);
    EXPECT_EQ(result.depth, 24);
    ASSERT_TRUE(result.score.mate);
    EXPECT_LT(result.score.value, first);
}

TEST_F(StrongGoTest, LinesBesideAMateKeepTheirDepth) {
    engine->SetLines(2);
    const EngineResult result = Go("6k1/5ppp/8/8/8/8/1Q3PPP/6K1 w - - 0 1", 6);
    EXPECT_EQ(result.depth, 6);
    ASSERT_EQ(reports.lines.size(), 12u) << "two lines at each of six depths";
    EXPECT_EQ(reports.lines.back().depth, 6);
    EXPECT_EQ(reports.lines.back().line, 2);
}

TEST_F(StrongGoTest, ARootWithoutAMoveShowsItsScore) {
    const struct {
        const char* fen;
        EngineScore score;
    } cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", {true, 0}},  // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {false, 0}},  // stalemated
    };
    for (const auto& c : cases) {
        const EngineResult result = Go(c.fen, 10);
        EXPECT_FALSE(result.best) << c.fen;
        EXPECT_EQ(result.score, c.score) << c.fen;
        ASSERT_EQ(reports.lines.size(), 1u) << c.fen;
        EXPECT_EQ(reports.lines[0].depth, 0) << c.fen;
        EXPECT_EQ(reports.lines[0].score, c.score) << c.fen;
    }
}

TEST(StrongScoreTest, MatesAndCentipawnsReachTheClassicScale) {
    struct Case {
        int strong;
        ShownScore shown;
    };
    const Case cases[] = {
        {0, {false, 0}},        {100, {false, 100}},  {-250, {false, -250}},
        {30000 - 1, {true, 1}}, {30000 - 3, {true, 2}}, {-(30000 - 2), {true, -1}},
        {-(30000 - 4), {true, -2}},
    };
    for (const Case& c : cases) {
        const ShownScore shown = ShowScore(ClassicScore(c.strong));
        EXPECT_EQ(shown.mate, c.shown.mate) << c.strong;
        EXPECT_EQ(shown.value, c.shown.value) << c.strong;
    }
}

TEST(StrongSearcherTest, PlaysChess960Castling) {
    strong::Searcher searcher;
    strong::SearchHooks hooks;
    strong::SearchLimits limits;
    limits.depth = 4;
    // The long castling (king b1 to c1, rook a1 to d1) is the only mate:
    // the rook cannot reach d1 alone past its king.
    strong::Board board;
    ASSERT_EQ(board.FromFen("2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1"), "");
    const strong::SearchOutcome mate = searcher.Run(board, limits, hooks);
    EXPECT_EQ(strong::MoveText(mate.best, true), "b1a1");
    EXPECT_EQ(mate.lines.front().score, strong::MateValue - 1);

    // A Double Chess960 start: some legal move, whichever side's files.
    ASSERT_EQ(board.FromFen("rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR b HFca - 0 1"), "");
    limits.depth = 6;
    searcher.ClearHash();
    EXPECT_TRUE(strong::IsLegal(board, searcher.Run(board, limits, hooks).best));
}

}  // namespace
}  // namespace tess
