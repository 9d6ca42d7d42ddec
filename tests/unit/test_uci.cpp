// The UCI front end's clock mapping, score text, line rules and the game's
// repetition history (the board functions it plays its moves with are
// pinned in test_board_gamemove.cpp).
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "board/gamemove.hpp"
#include "board/gamerules.hpp"
#include "board/history.hpp"
#include "engine/wdl.hpp"
#include "board/bytereader.hpp"
#include "strong/movegen.hpp"
#include "uci/clock.hpp"
#include "uci/game.hpp"
#include "uci/info.hpp"
#include "uci/reader.hpp"

namespace tess::uci {
namespace {

struct BudgetCase {
    const char* what;
    GoLimits limits;
    bool whiteToMove;
    std::int64_t overhead;
    std::int64_t hard;
    std::int64_t soft;
};

GoLimits Clock(std::int64_t white, std::int64_t black, std::int64_t winc, std::int64_t binc,
               int movesToGo = 0) {
    GoLimits g;
    g.whiteTime = white;
    g.blackTime = black;
    g.whiteIncrement = winc;
    g.blackIncrement = binc;
    g.movesToGo = movesToGo;
    return g;
}

GoLimits MoveTime(std::int64_t ms) {
    GoLimits g;
    g.moveTime = ms;
    return g;
}

GoLimits Infinite() {
    GoLimits g = Clock(1000, 1000, 0, 0);
    g.infinite = true;
    return g;
}

TEST(UciClock, SoftLimitMostOfTheShareAndHardLimitTwiceIt) {
    const BudgetCase cases[] = {
        // The share (10000 - 30) / 30 + 100 = 432: soft 345, hard 864.
        {"bullet 10+0.1", Clock(10000, 9000, 100, 100), true, 30, 864, 345},
        {"black's clock", Clock(10000, 9000, 100, 200), false, 30, 998, 399},
        // 40 moves in 20 s: (20000 - 30) / 40 = 499.
        {"40/20", Clock(20000, 20000, 0, 0, 40), true, 30, 998, 399},
        // No move takes more than 0.4 of the time left (less the overhead).
        {"one move to go", Clock(2000, 2000, 0, 0, 1), true, 30, 788, 788},
        // Nearly flagged: the increment is not spent before it is earned.
        {"low on time", Clock(100, 100, 1000, 1000), true, 30, 28, 28},
        {"no time left", Clock(0, 0, 0, 0), true, 30, 1, 1},
        {"overhead beyond the time", Clock(20, 20, 0, 0), true, 30, 1, 1},
        {"huge moves to go", Clock(100000, 100000, 0, 0, 100000), true, 0, 2000, 800},
        // movetime: the whole time less the overhead.
        {"movetime", MoveTime(1000), true, 30, 970, 0},
        {"short movetime", MoveTime(40), true, 30, 20, 0},
        {"no clock for the mover", Clock(-1, 5000, 0, 0), true, 30, 0, 0},
        {"infinite", Infinite(), true, 30, 0, 0},
    };
    for (const BudgetCase& c : cases) {
        const MoveBudget b = BudgetFor(c.limits, c.whiteToMove, c.overhead);
        EXPECT_EQ(b.hardMs, c.hard) << c.what;
        EXPECT_EQ(b.softMs, c.soft) << c.what;
    }
}

// The soft limit follows the search: changes of the best move and a falling
// score stretch it, a best move that stands shrinks it, and it never
// stretches beyond its cap.
TEST(UciClock, SoftLimitStretchesAndShrinksWithTheSearch) {
    const Move a{31, 51}, b{32, 52}, c{33, 53};
    struct Case {
        const char* what;
        std::vector<std::pair<Move, int>> iterations;
        std::int64_t soft;
    };
    const Case cases[] = {
        {"first iteration", {{a, 0}}, 1000},
        {"one change", {{a, 0}, {b, 0}}, 1500},
        // The count halves at each iteration: 1 / 2 + 1.
        {"two changes", {{a, 0}, {b, 0}, {a, 0}}, 1750},
        {"score drops a full pawn", {{a, 50}, {a, -50}}, 1500},
        {"score drops a little", {{a, 50}, {a, 30}}, 1100},
        {"score rises", {{a, 0}, {a, 80}}, 1000},
        {"stands four iterations", {{a, 0}, {a, 0}, {a, 0}, {a, 0}, {a, 0}}, 600},
        {"stands but falls", {{a, 0}, {a, 0}, {a, 0}, {a, 0}, {a, -100}}, 1500},
        {"capped", {{a, 0}, {b, -200}, {c, -400}, {a, -600}}, 2000},
    };
    for (const Case& c : cases) {
        UciTimePolicy policy(MoveBudget{3000, 1000});
        for (const auto& [best, score] : c.iterations) policy.IterationDone(best, score);
        EXPECT_EQ(policy.SoftLimit(), c.soft) << c.what;
    }
}

TEST(UciGame, FollowsTheGameAndItsRepetitions) {
    // Knights out and back: the start position with White to move comes
    // again, and the game knows it.
    Game game;
    game.Start();
    game.Set("position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", false, false);
    ASSERT_TRUE(game.valid);
    EXPECT_EQ(game.chess.Moves().size(), 8u);
    EXPECT_EQ(game.chess.Current().ToFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 8 5");
    EXPECT_EQ(game.chess.Repetitions(), 2);
}

TEST(UciGame, TakesEveryLegalMoveAndRefusesBadPositions) {
    Game game;
    game.Start();
    // 218 legal moves: each of them is accepted, an under-promotion too.
    const std::string crowded = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1";
    strong::Board board;
    ASSERT_EQ(board.FromFen(crowded), "");
    strong::MoveList legal;
    strong::GenerateMoves(board, legal);
    ASSERT_EQ(legal.size(), 218);
    for (const strong::Move m : legal) {
        game.Set("position fen " + crowded + " moves " + strong::MoveText(m), false, false);
        ASSERT_TRUE(game.valid);
        ASSERT_EQ(game.chess.Moves().size(), 1u) << strong::MoveText(m);
    }
    game.Set("position fen 8/5P1k/8/8/8/8/8/K7 w - - 0 1 moves f7f8n", false, false);
    ASSERT_EQ(game.chess.Moves().size(), 1u);
    EXPECT_EQ(game.chess.Current().PieceOn(strong::F8), strong::MakePiece(strong::White, strong::Knight));

    // A refused FEN, or a line too long to hold, leaves no position.
    const struct {
        const char* line;
        bool tooLong;
    } refused[] = {
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", false},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", false},
        {"position", false},
        {"position startpos moves e2e4", true},
    };
    for (const auto& c : refused) {
        game.Set("position startpos", false, false);
        ASSERT_TRUE(game.valid);
        game.Set(c.line, c.tooLong, false);
        EXPECT_FALSE(game.valid) << c.line;
        EXPECT_FALSE(game.why.empty()) << c.line;
    }
    // An illegal move leaves the game before it.
    game.Set("position startpos moves e2e4 e2e4", false, false);
    EXPECT_TRUE(game.valid);
    EXPECT_EQ(game.chess.Moves().size(), 1u);
}

// The UCI line rules over the shared byte reader: long lines whole, "\r\n"
// line ends, a last line without its line feed, and the waiting test that
// sees a line already buffered and counts the end of input as waiting.
TEST(UciReader, ReadsLongLinesAndSeesBufferedOnes) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ByteReader in(fds[0]);
    EXPECT_FALSE(in.LineWaiting()) << "nothing written yet";
    const std::string longLine = "position startpos moves" + std::string(9000, 'x');
    const std::string text = longLine + "\nisready\r\npart";
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    std::string line;
    ASSERT_TRUE(ReadLine(in, line));
    EXPECT_EQ(line, longLine);
    EXPECT_TRUE(in.LineBuffered()) << "isready is in the buffer already";
    EXPECT_TRUE(in.LineWaiting());
    ASSERT_TRUE(ReadLine(in, line));
    EXPECT_EQ(line, "isready");
    EXPECT_FALSE(in.LineWaiting()) << "only part of a line has come";
    close(fds[1]);
    EXPECT_TRUE(in.LineWaiting()) << "the end of input counts as waiting";
    ASSERT_TRUE(ReadLine(in, line));
    EXPECT_EQ(line, "part");
    EXPECT_FALSE(ReadLine(in, line));
    close(fds[0]);
}

TEST(UciText, PrintsScoresInCentipawnsAndMoves) {
    EXPECT_EQ(ScoreText({false, 0}), "cp 0");
    EXPECT_EQ(ScoreText({false, -50}), "cp -50");
    EXPECT_EQ(ScoreText({true, 1}), "mate 1");
    EXPECT_EQ(ScoreText({true, -2}), "mate -2");
    EXPECT_EQ(ScoreText({true, 0}), "mate 0");
}

TEST(UciText, ShowsTheWdlAfterTheScoreOnlyWhenAsked) {
    EngineReport report;
    report.depth = 3;
    report.score = {false, 40};
    report.lowerBound = true;
    const Wdl wdl = WdlOf(report.score, 30);
    const std::string shown = "score cp 40 wdl " + std::to_string(wdl.win) + " " +
                              std::to_string(wdl.draw) + " " + std::to_string(wdl.loss) +
                              " lowerbound time ";
    EXPECT_NE(InfoLine(report, false, 30).find(shown), std::string::npos)
        << InfoLine(report, false, 30);
    EXPECT_EQ(InfoLine(report, false).find("wdl"), std::string::npos);
    report.score = {true, -3};
    EXPECT_NE(InfoLine(report, false, 30).find("score mate -3 wdl 0 0 1000 "), std::string::npos);
}

}  // namespace
}  // namespace tess::uci
