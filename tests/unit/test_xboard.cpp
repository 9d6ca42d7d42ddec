// The xboard front end's clock (the "level" line and what a move may take),
// its mate scores, and the repetitions a search of the game is given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/gamemove.hpp"
#include "board/history.hpp"
#include "board/movetext.hpp"
#include "search/state.hpp"
#include "xboard/clock.hpp"
#include "xboard/game.hpp"
#include "xboard/output.hpp"

namespace tess::xboard {
namespace {

TEST(XboardClock, ReadsLevelLines) {
    struct Case {
        const char* fields;
        bool ok;
        int moves;
        std::int64_t baseMs, incrementMs;
    };
    const Case cases[] = {
        {"40 5 0", true, 40, 300000, 0}, {"0 2:30 1.5", true, 0, 150000, 1500},
        {"0 0:05 0", true, 0, 5000, 0},  {"1 90 10", true, 1, 5400000, 10000},
        {"40 5", false, 0, 0, 0},        {"40 2:75 0", false, 0, 0, 0},
        {"x 5 0", false, 0, 0, 0},       {"40 -5 0", false, 0, 0, 0},
        {"40 5:0x 0", false, 0, 0, 0},   {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        XboardClock clock;
        clock.fixedMs = 1000;
        ASSERT_EQ(clock.SetLevel(c.fields), c.ok) << c.fields;
        if (!c.ok) {
            EXPECT_EQ(clock.fixedMs, 1000) << c.fields;  // unchanged
            continue;
        }
        EXPECT_EQ(clock.movesPerControl, c.moves) << c.fields;
        EXPECT_EQ(clock.baseMs, c.baseMs) << c.fields;
        EXPECT_EQ(clock.incrementMs, c.incrementMs) << c.fields;
        EXPECT_EQ(clock.fixedMs, 0) << c.fields;
    }
}

// Whatever the clock, a move never takes the time that is left: the GUI's
// clock would fall first.
TEST(XboardClock, NeverSpendsTheTimeLeft) {
    for (int moves : {0, 1, 2, 40}) {
        for (std::int64_t inc : {0, 100, 2000}) {
            for (std::int64_t left : {1, 10, 60, 100, 500, 1000, 5000, 60000, 3600000}) {
                for (int made : {0, 1, 39, 79}) {
                    XboardClock clock;
                    clock.movesPerControl = moves;
                    clock.incrementMs = inc;
                    clock.ownMs = left;
                    const MoveBudget b = clock.Budget(made);
                    EXPECT_GE(b.hardMs, 1);
                    if (left > 100) {
                        EXPECT_LT(b.hardMs, left) << moves << " " << inc << " " << left;
                    }
                    EXPECT_LE(b.softMs, b.hardMs);
                }
            }
        }
    }
    XboardClock clock;
    clock.fixedMs = 2000;
    EXPECT_EQ(clock.Budget(0).hardMs, 1970);
    EXPECT_EQ(clock.Budget(0).softMs, 0);
}

// "st N": every move N seconds less a margin. "st 0" comes from a GUI that
// writes whole seconds for a time per move under a second, and reports that
// time with "time" before each move: the move takes most of it, never all.
TEST(XboardClock, TimePerMoveFromStOrTheReportedTime) {
    struct Case {
        const char* st;
        std::int64_t ownMs;  // -1: no "time" yet
        std::int64_t minHardMs, maxHardMs;
    };
    const Case cases[] = {
        {"0", 300, 200, 299},  {"0", 900, 700, 899}, {"0", 100, 1, 99},    {"0", 30, 1, 29},
        {"0", 0, 1, 1},        {"0", -1, 50, 500},   {"0", 60000, 1, 999}, {"3", 300, 2970, 2970},
        {"3", -1, 2970, 2970}, {"1", 900, 970, 970},
    };
    for (const Case& c : cases) {
        XboardClock clock;
        ASSERT_TRUE(clock.SetMoveTime(c.st)) << c.st;
        EXPECT_TRUE(clock.timePerMove);
        clock.ownMs = c.ownMs;
        for (int made : {0, 1, 40}) {
            const MoveBudget b = clock.Budget(made);
            EXPECT_GE(b.hardMs, c.minHardMs) << c.st << " " << c.ownMs;
            EXPECT_LE(b.hardMs, c.maxHardMs) << c.st << " " << c.ownMs;
            EXPECT_EQ(b.softMs, 0) << c.st << " " << c.ownMs;  // the whole move may go
        }
    }
    for (const char* bad : {"", "x", "-1", " -3"}) {
        XboardClock clock;
        ASSERT_TRUE(clock.SetMoveTime("2"));
        EXPECT_FALSE(clock.SetMoveTime(bad)) << bad;
        EXPECT_EQ(clock.fixedMs, 2000) << bad;  // unchanged
        EXPECT_TRUE(clock.timePerMove) << bad;
    }
}

// "level" after "st 0" plays by the level again, and "st 0" after "level"
// by the time per move; a new game keeps the control.
TEST(XboardClock, LevelAndStReplaceEachOther) {
    XboardClock byLevel;
    ASSERT_TRUE(byLevel.SetLevel("0 1 0"));
    byLevel.ownMs = 300;

    XboardClock clock;
    ASSERT_TRUE(clock.SetMoveTime("0"));
    ASSERT_TRUE(clock.SetLevel("0 1 0"));
    EXPECT_FALSE(clock.timePerMove);
    EXPECT_EQ(clock.fixedMs, 0);
    clock.ownMs = 300;
    for (int made : {0, 10}) {
        EXPECT_EQ(clock.Budget(made).hardMs, byLevel.Budget(made).hardMs) << made;
        EXPECT_EQ(clock.Budget(made).softMs, byLevel.Budget(made).softMs) << made;
    }
    // By the level, 0.3 s left of a whole game is a few milliseconds a move.
    EXPECT_LT(clock.Budget(0).hardMs, 100);

    ASSERT_TRUE(clock.SetMoveTime("0"));
    EXPECT_GT(clock.Budget(0).hardMs, 200);
    clock.NewGame();
    EXPECT_TRUE(clock.timePerMove);
    EXPECT_EQ(clock.ownMs, -1);
}

TEST(XboardOutput, ScoresInCentipawnsAndMates) {
    EXPECT_EQ(ProtocolScore({false, 0}), 0);
    EXPECT_EQ(ProtocolScore({false, -100}), -100);
    EXPECT_EQ(ProtocolScore({true, 1}), 100001);
    EXPECT_EQ(ProtocolScore({true, 2}), 100002);
    EXPECT_EQ(ProtocolScore({true, -1}), -100001);
    EXPECT_EQ(ProtocolScore({true, -2}), -100002);
}

// A knight's walk back and forth: the third time a position comes is
// claimed; a take-back undoes the claim.
TEST(XboardGame, RepetitionsAndClaims) {
    Game game;
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6"})
        ASSERT_TRUE(game.Play(m, false));
    EXPECT_EQ(game.Ending(), "");
    ASSERT_TRUE(game.Play("f3g1", false));
    EXPECT_EQ(game.Ending(), "");
    ASSERT_TRUE(game.Play("f6g8", false));
    EXPECT_EQ(game.Ending(), "1/2-1/2 {Draw by repetition}");
    ASSERT_TRUE(game.TakeBack(1));
    EXPECT_EQ(game.Ending(), "");
    EXPECT_FALSE(game.TakeBack(8));
    EXPECT_EQ(game.MovesPlayed(), 7);
    EXPECT_EQ(game.MovesOf(1), 4);
    EXPECT_EQ(game.MovesOf(2), 3);
}

// The endings the front end claims, on the full-rules board.
TEST(XboardGame, ClaimsMatesStalematesAndDraws) {
    const struct {
        const char* fen;
        const char* ending;
    } cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "1-0 {White mates}"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}"},
        {"7k/8/6K1/8/8/8/8/2B5 b - - 0 1", "1/2-1/2 {Insufficient material}"},
        {"7k/8/6K1/8/8/8/8/2R5 b - - 100 80", "1/2-1/2 {Draw by fifty move rule}"},
        {"7k/8/6K1/8/8/8/8/2R5 b - - 99 80", ""},
    };
    for (const auto& c : cases) {
        Game game;
        ASSERT_EQ(game.SetUp(c.fen), "") << c.fen;
        EXPECT_EQ(game.Ending(), c.ending) << c.fen;
    }
    // An under-promotion is played as written.
    Game game;
    ASSERT_EQ(game.SetUp("8/5P1k/8/8/8/8/8/K7 w - - 0 1"), "");
    EXPECT_FALSE(game.Play("f7f9", false));
    ASSERT_TRUE(game.Play("f7f8n", false));
    EXPECT_EQ(game.Current().PieceOn(strong::F8), strong::MakePiece(strong::White, strong::Knight));
}

}  // namespace
}  // namespace tess::xboard
