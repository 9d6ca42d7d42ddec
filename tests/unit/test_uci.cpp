// The UCI front end's clock mapping, score text, line rules and the game's
// repetition history (the board functions it plays its moves with are
// pinned in test_board_gamemove.cpp).
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "board/gamemove.hpp"
#include "board/history.hpp"
#include "io/bytereader.hpp"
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

TEST(UciClock, SharesTheTimeLeftLikeTheConsoleRules) {
    const BudgetCase cases[] = {
        // (10000 - 30) / 30 + 100 = 432; a third of it for new iterations.
        {"bullet 10+0.1", Clock(10000, 9000, 100, 100), true, 30, 432, 144},
        {"black's clock", Clock(10000, 9000, 100, 200), false, 30, 499, 166},
        // 40 moves in 20 s: (20000 - 30) / 40 = 499.
        {"40/20", Clock(20000, 20000, 0, 0, 40), true, 30, 499, 166},
        // The last move before the control may not take more than half.
        {"one move to go", Clock(2000, 2000, 0, 0, 1), true, 30, 985, 328},
        // Nearly flagged: the increment is not spent before it is earned.
        {"low on time", Clock(100, 100, 1000, 1000), true, 30, 35, 11},
        {"no time left", Clock(0, 0, 0, 0), true, 30, 1, 1},
        {"overhead beyond the time", Clock(20, 20, 0, 0), true, 30, 1, 1},
        {"huge moves to go", Clock(100000, 100000, 0, 0, 100000), true, 0, 1000, 333},
        // movetime: the whole time less the margin and the overhead.
        {"movetime", MoveTime(1000), true, 30, 960, 0},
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

TEST(UciGame, KeepsTheRepetitionWindow) {
    // Knights out and back twice: the start position with White to move
    // comes again; a root move of Black's is compared with the positions
    // with White to move.
    Game game;
    game.Start();
    game.Set("position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1");
    EXPECT_EQ(game.current.EngineColor, 2);
    GameHistory history;
    game.FillHistory(history);
    // Positions with White to move: before g1f3, f3g1, g1f3, f3g1 (the
    // newest, left out by the test).
    EXPECT_EQ(history.Count(), 4);
    Position after = game.current;
    ASSERT_TRUE(PlayMoveText(after, "f6g8"));
    TurnBoard(after);  // back to Black's view: White to move, as the search sees it
    EXPECT_TRUE(history.Repeats(after));
    Position other = game.current;
    ASSERT_TRUE(PlayMoveText(other, "b8c6"));
    TurnBoard(other);
    EXPECT_FALSE(history.Repeats(other));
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
    EXPECT_EQ(ScoreText(0), "cp 0");
    EXPECT_EQ(ScoreText(105), "cp 100");
    EXPECT_EQ(ScoreText(-53), "cp -50");
    EXPECT_EQ(ScoreText(10000 - 7 * 3), "mate 1");
    EXPECT_EQ(ScoreText(-32000), "mate 0");
}

}  // namespace
}  // namespace tess::uci
