// Think: known answers, the only move, and the time rules under a clock the
// test controls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "book/compiler.hpp"
#include "driver/linereader.hpp"
#include "search/state.hpp"
#include "test_search_fixture.hpp"

namespace tess {
namespace {

using searchtest::Iteration;
using searchtest::SetUpSearch;
using searchtest::Text;
using searchtest::ThinkRecorded;

TEST(Think, KnownAnswers) {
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
            EXPECT_EQ(Text(ChosenMove), c.best) << c.fen;
        }
        if (c.score != 0) {
            EXPECT_EQ(lines.back().score, c.score) << c.fen;
            // A mate score ends the iterations with the line that found it.
            EXPECT_LT(lines.back().depth, c.depth) << c.fen;
        }
    }
}

TEST(Think, CheckmatedAtTheRootPrintsOneLineAndResigns) {
    SetUpSearch("7k/6Q1/5K2/8/8/8/8/8 b - - 0 1", 6);
    const auto lines = ThinkRecorded();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].depth, 1);
    EXPECT_EQ(lines[0].score, -32000);
    EXPECT_EQ(lines[0].pv, "");
    EXPECT_EQ(ChosenMove.from, 0);
}

TEST(Think, AnOnlyMoveIsPlayedAtOnceAndCreditsTheBank) {
    // The king must take the unprotected queen.
    SetUpSearch("7k/8/8/8/8/8/6q1/7K w - - 0 1", 6);
    TimePerMove = 10;
    Increment = 2;
    TimeBank = 1.5;
    const auto lines = ThinkRecorded();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(Text(ChosenMove), "h1g2");
    EXPECT_DOUBLE_EQ(TimeBank, 1.5 + 10 - 5 + 2);
}

TEST(Think, AnOnlyMoveNeverLowersTheBank) {
    struct Case {
        int timePerMove;
        int increment;
        double bankAfter;
    };
    // The designed change is TimePerMove - 5 + Increment; a negative one is
    // not made.
    const Case cases[] = {{1, 0, 1.5}, {5, 0, 1.5}, {4, 2, 2.5}, {0, 12, 8.5}};
    for (const Case& c : cases) {
        SetUpSearch("7k/8/8/8/8/8/6q1/7K w - - 0 1", 6);
        TimePerMove = c.timePerMove;
        Increment = c.increment;
        TimeBank = 1.5;
        EXPECT_TRUE(ThinkRecorded().empty());
        EXPECT_EQ(Text(ChosenMove), "h1g2");
        EXPECT_DOUBLE_EQ(TimeBank, c.bankAfter) << c.timePerMove << " " << c.increment;
    }
    TimePerMove = 0;
    Increment = 0;
    TimeBank = 0;
}

// Book moves with the clock of a "level" line, in a directory of their own
// (the book file names are fixed).
class ThinkBook : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tess-think-book-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        // Three records for the initial position: a book hit every time.
        std::ofstream("book.txt") << "e2e4 e7e5\n!\ne2e4 e7e5\n!\ne2e4 e7e5\n";
    }
    void TearDown() override {
        TimePerMove = 0;
        Increment = 0;
        TimeBank = 0;
        BookLife = 0;
        KeepTimeBank = true;
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    // The initial position, the engine White, the book compiled and alive.
    static void StartFromBook() {
        SetUpSearch("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4);
        CompileBook(Pos.EngineColor);
        ResetBookState();
    }
    // Six engine moves from the book, each from the initial position.
    static void PlaySixBookMoves() {
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(ThinkRecorded().empty()) << "book move " << i + 1;
            EXPECT_EQ(Text(ChosenMove), "e2e4");
        }
    }
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

TEST_F(ThinkBook, ABookMoveNeverLowersTheBank) {
    struct Case {
        const char* level;
        double bankAfter;
    };
    // The designed change per book move is TimePerMove + Increment - 3.
    const Case cases[] = {
        {"level 40 1", 0},        // 1 s a move: -2 each, -12 after six moves
        {"level 0 2 2", 0},       // 1 + 2 - 3 = 0
        {"level 40 5", 6 * 3.0},  // 6 s a move: +3 each
        {"level 0 0 12", 6 * 9.0},
    };
    for (const Case& c : cases) {
        StartFromBook();
        TimePerMove = 0;
        Increment = 0;
        ::testing::internal::CaptureStdout();
        ApplyLevelLine(c.level);
        ::testing::internal::GetCapturedStdout();
        PlaySixBookMoves();
        EXPECT_DOUBLE_EQ(TimeBank, c.bankAfter) << c.level;
    }
}

TEST_F(ThinkBook, AFixedTimePerMoveKeepsTheBankStill) {
    StartFromBook();
    ApplyFixedMoveTime(10);
    PlaySixBookMoves();
    EXPECT_DOUBLE_EQ(TimeBank, 0);
    SetUpSearch("7k/8/8/8/8/8/6q1/7K w - - 0 1", 6);  // an only move
    ApplyFixedMoveTime(10);
    ThinkRecorded();
    EXPECT_DOUBLE_EQ(TimeBank, 0);
}

TEST(Think, SearchIsDeterministicAndKeepsThePositionIntact) {
    const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    SetUpSearch(fen, 5);
    const auto before = searchtest::PositionSnapshot::Take();
    const auto first = ThinkRecorded();
    auto after = searchtest::PositionSnapshot::Take();
    EXPECT_EQ(Stack.Ply, 1);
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

// A clock advancing by 101 ms on every reading.
std::int32_t SteppingNow = 0;
std::int32_t SteppingClock() { return SteppingNow += 101; }

TEST(Think, OnTheUsersTimeOnlyTheDepthLimitEndsTheSearch) {
    // Bare kings: every iteration is cheap. No input arrives meanwhile.
    SetUpSearch("8/8/4k3/8/8/8/8/K7 w - - 0 1", 49);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ResetLineReader(fds[0]);
    Pondering = 1;
    TimePerMove = 0;
    SteppingNow = 0;
    testcontrol::SetTestClock(SteppingClock);
    UserMove = Move{85, 65};
    ::testing::internal::CaptureStdout();
    const auto lines = ThinkRecorded();
    const std::string out = ::testing::internal::GetCapturedStdout();
    testcontrol::SetTestClock(nullptr);
    Pondering = 0;
    close(fds[1]);
    close(fds[0]);
    ResetLineReader(0);
    EXPECT_EQ(lines.size(), 48u);  // iterations 2 to 49
    EXPECT_EQ(lines.back().depth, 48);
    EXPECT_EQ(out, "Erk! Max search depth reached...\n");
    EXPECT_EQ(UserMove, Move{});
    EXPECT_DOUBLE_EQ(TimeBank, 0);
}

TEST(Think, OnTheUsersTimeALowerDepthLimitEndsTheSearchQuietly) {
    SetUpSearch("8/8/4k3/8/8/8/8/K7 w - - 0 1", 3);  // an "sd 3" limit
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ResetLineReader(fds[0]);
    Pondering = 1;
    TimePerMove = 0;
    SteppingNow = 0;
    testcontrol::SetTestClock(SteppingClock);
    ::testing::internal::CaptureStdout();
    const auto lines = ThinkRecorded();
    const std::string out = ::testing::internal::GetCapturedStdout();
    testcontrol::SetTestClock(nullptr);
    Pondering = 0;
    close(fds[1]);
    close(fds[0]);
    ResetLineReader(0);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(out, "") << "not the pondering limit's message";
    EXPECT_EQ(SearchState, SearchRunning) << "the game loop sees a search that ended on its own";
}

// A clock frozen at 0 until the search has entered a given number of nodes,
// then jumping forward once: the time counted is then exactly the jump.
int JumpAtNodes = 0;
std::int32_t JumpMilliseconds = 0;
std::int32_t ClockJumpingAtNodes() { return NodeCount < JumpAtNodes ? 0 : JumpMilliseconds; }

class ThinkTime : public ::testing::Test {
  protected:
    static constexpr const char* Fen =
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    static constexpr int Depth = 5;

    void SetUp() override {
        // The iterations as they run without any time rule.
        SetUpSearch(Fen, Depth);
        reference = ThinkRecorded();
        ASSERT_EQ(reference.size(), static_cast<std::size_t>(Depth));
        SetUpSearch(Fen, Depth);
        TimeCheckCounter = 0;
    }
    void TearDown() override {
        testcontrol::SetTestClock(nullptr);
        TimePerMove = 0;
        Increment = 0;
        BaseMoveTime = 0;
        TimeBank = 0;
        SearchState = SearchRunning;
    }
    // Jump the clock by ms at its first reading in iteration j (NominalDepth
    // j). The clock is read on one check in sixteen, so an iteration may have
    // no reading at all; iterations 3, 5 and 6 of this search have some.
    void JumpDuringIteration(int j, std::int32_t ms) {
        JumpAtNodes = reference[j - 3].nodes + 1;
        JumpMilliseconds = ms;
        testcontrol::SetTestClock(ClockJumpingAtNodes);
    }
    std::string BestOfIteration(int j) const {
        const std::string& pv = reference[j - 2].pv;
        return pv.substr(0, pv.find(' '));
    }
    std::vector<Iteration> reference;
};

TEST_F(ThinkTime, AThirdOfTheMoveTimeSpentStartsNoNewIteration) {
    ASSERT_GT(reference[3].score, reference[2].score - 30);  // no fall below the window
    TimePerMove = 2;
    Increment = 1;
    BaseMoveTime = 3;
    TimeBank = 0.5;
    JumpDuringIteration(5, 1000);  // 1 s > (2 + 0.5) / 3
    const auto lines = ThinkRecorded();
    EXPECT_EQ(lines.size(), 3u);  // the line of iteration 5 is not printed
    EXPECT_EQ(SearchState, SearchStop);
    EXPECT_DOUBLE_EQ(ElapsedSeconds, 1.0);
    EXPECT_DOUBLE_EQ(TimeBank, 0.5 + 1 + 2 - 1.0);
    EXPECT_EQ(Text(ChosenMove), BestOfIteration(5));
}

TEST_F(ThinkTime, TwiceTheBaseMoveTimeSpentStartsNoNewIteration) {
    TimePerMove = 100;
    BaseMoveTime = 0.4;
    JumpDuringIteration(5, 1000);
    EXPECT_EQ(ThinkRecorded().size(), 3u);
    EXPECT_DOUBLE_EQ(TimeBank, 100 - 1.0);
    // With a long base time the same second stops nothing.
    SetUpSearch(Fen, Depth);
    TimeCheckCounter = 0;
    TimePerMove = 100;
    BaseMoveTime = 100;
    JumpDuringIteration(5, 1000);
    EXPECT_EQ(ThinkRecorded().size(), static_cast<std::size_t>(Depth));
    EXPECT_DOUBLE_EQ(TimeBank, 0);  // a search that ends at its depth limit
}

TEST_F(ThinkTime, AnIterationInterruptedByTheClockChargesTheBank) {
    TimePerMove = 2;
    Increment = 1;
    BaseMoveTime = 3;
    JumpDuringIteration(6, 5000);  // 5 s > 2 + 0: the time check stops
    const auto lines = ThinkRecorded();
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(SearchState, SearchStop);
    EXPECT_DOUBLE_EQ(TimeBank, 2 - 5.0 + 1);
    if (PVTable[1][0].from != 0) {
        EXPECT_EQ(ChosenMove, PVTable[1][0]);  // the interrupted iteration's best
    } else {
        EXPECT_EQ(Text(ChosenMove), BestOfIteration(5));
    }
}

TEST_F(ThinkTime, AFixedTimePerMoveStopsTheSearchAndKeepsTheBankStill) {
    TimePerMove = 2;
    BaseMoveTime = 2;
    KeepTimeBank = false;
    JumpDuringIteration(6, 5000);
    EXPECT_EQ(ThinkRecorded().size(), 4u);
    EXPECT_EQ(SearchState, SearchStop);
    EXPECT_DOUBLE_EQ(TimeBank, 0);
    KeepTimeBank = true;
}

TEST_F(ThinkTime, WithoutAClockSettingTheFirstCountedCheckStops) {
    TimePerMove = 0;
    TimeBank = 0;
    SteppingNow = 0;
    testcontrol::SetTestClock(SteppingClock);
    const auto lines = ThinkRecorded();
    // The first reading comes in iteration 3, which is interrupted; the bank
    // is charged only for an interrupted iteration after the third.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(SearchState, SearchStop);
    EXPECT_DOUBLE_EQ(ElapsedSeconds, 0.101);
    EXPECT_DOUBLE_EQ(TimeBank, 0);
    EXPECT_NE(ChosenMove.from, 0);
}

}  // namespace
}  // namespace tess
