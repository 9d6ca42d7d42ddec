// The console game's clock: the time check, the ponder hit, and the time
// bank as searches fill and draw on it (only moves, book moves, iterations
// that end early or are interrupted), under a clock the test controls.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book/compiler.hpp"
#include "book/location.hpp"
#include "book/probe.hpp"
#include "driver/clock.hpp"
#include "test_search_fixture.hpp"
#include "worker_access.hpp"

namespace tess {
namespace {

using searchtest::Iteration;

// A clock the test sets by hand.
std::int32_t ManualNow = 0;
std::int32_t ManualClock() { return ManualNow; }

// A clock advancing by 101 ms on every reading.
std::int32_t SteppingNow = 0;
std::int32_t SteppingClock() { return SteppingNow += 101; }

// A clock frozen at 0 until the watched worker has entered a given number of
// nodes, then jumping forward once: the time counted is then exactly the jump.
Worker* Watched = nullptr;
std::int64_t JumpAtNodes = 0;
std::int32_t JumpMilliseconds = 0;
std::int32_t ClockJumpingAtNodes() {
    return Inside(*Watched).NodeCount < JumpAtNodes ? 0 : JumpMilliseconds;
}

TEST(ConsoleClock, TheClockIsReadOnOneCheckInSixteenAfterMoreThan100Ms) {
    ConsoleClock clock;
    clock.Source = ManualClock;
    clock.TimePerMove = 1;
    ManualNow = 5000;
    clock.Start();
    EXPECT_EQ(clock.SearchClockMark, 5000);
    EXPECT_DOUBLE_EQ(clock.ElapsedSeconds, 0);
    // 100 ms is not counted yet; the mark stays.
    ManualNow = 5100;
    EXPECT_FALSE(clock.Expired());
    EXPECT_EQ(clock.SearchClockMark, 5000);
    // The next fifteen checks do not read the clock at all.
    ManualNow = 9000;
    for (int i = 0; i < 15; ++i) EXPECT_FALSE(clock.Expired()) << i;
    EXPECT_DOUBLE_EQ(clock.ElapsedSeconds, 0);
    EXPECT_EQ(clock.TimeCheckCounter, 0);
    // The sixteenth counts 4 s > 1 s + bank 0.
    EXPECT_TRUE(clock.Expired());
    EXPECT_DOUBLE_EQ(clock.ElapsedSeconds, 4.0);
    EXPECT_EQ(clock.SearchClockMark, 9000);
    // A clock running backwards counts nothing and moves the mark back.
    clock.TimeCheckCounter = 0;
    clock.ElapsedSeconds = 0;
    ManualNow = 3000;
    EXPECT_FALSE(clock.Expired());
    EXPECT_EQ(clock.SearchClockMark, 3000);
    EXPECT_DOUBLE_EQ(clock.ElapsedSeconds, 0);
    // The bank lends its seconds to the move.
    clock.TimeCheckCounter = 0;
    clock.TimeBank = 5;
    ManualNow = 8000;
    EXPECT_FALSE(clock.Expired());
    EXPECT_DOUBLE_EQ(clock.ElapsedSeconds, 5.0);
}

TEST(ConsoleClock, APonderHitSpendsTheMoveOnlyBeyondItsWholeSeconds) {
    struct Case {
        bool countPondered;
        int timePerMove;
        std::int32_t pondered;  // ms between the mark and the hit
        bool spent;
    };
    const Case cases[] = {
        {true, 2, 2999, false},  // 2 whole seconds are not beyond 2
        {true, 2, 3000, true},  {true, 0, 999, false},
        {true, 0, 1000, true},  {false, 2, 60000, false},  // easy mode: pondered time never counts
    };
    for (const Case& c : cases) {
        ConsoleClock clock;
        clock.Source = ManualClock;
        clock.CountPonderedTime = c.countPondered;
        clock.TimePerMove = c.timePerMove;
        ManualNow = 1000;
        clock.Start();
        clock.ElapsedSeconds = 7;
        ManualNow = 1000 + c.pondered;
        EXPECT_EQ(clock.PonderHit(), c.spent) << c.timePerMove << " " << c.pondered;
        // The move's own clock starts at the hit.
        EXPECT_EQ(clock.SearchClockMark, ManualNow);
        EXPECT_DOUBLE_EQ(clock.ElapsedSeconds, 0);
    }
}

// Searches under the console clock, with the steady clock replaced by one of
// the test's.
class ClockedSearch : public searchtest::SearchTest {
  protected:
    void SetUpClocked(const std::string& fen, int depth) {
        SetUpSearch(fen, depth);
        clock = ConsoleClock{};
        request.time = &clock;
    }
    ConsoleClock clock;
};

constexpr const char* OnlyMoveFen = "7k/8/8/8/8/8/6q1/7K w - - 0 1";  // Kxg2 is forced

TEST_F(ClockedSearch, AnOnlyMoveIsPlayedAtOnceAndNeverLowersTheBank) {
    struct Case {
        int timePerMove;
        int increment;
        bool keepBank;
        double bankAfter;
    };
    // The change is TimePerMove - 5 + Increment; a negative one is not made,
    // and under a fixed time per move the bank stays still.
    const Case cases[] = {{10, 2, true, 1.5 + 10 - 5 + 2},
                          {1, 0, true, 1.5},
                          {5, 0, true, 1.5},
                          {4, 2, true, 2.5},
                          {0, 12, true, 8.5},
                          {10, 0, false, 1.5}};
    for (const Case& c : cases) {
        SetUpClocked(OnlyMoveFen, 6);
        clock.TimePerMove = c.timePerMove;
        clock.Increment = c.increment;
        clock.KeepTimeBank = c.keepBank;
        clock.TimeBank = 1.5;
        EXPECT_TRUE(ThinkRecorded().empty());
        EXPECT_EQ(Text(result.best), "h1g2");
        EXPECT_DOUBLE_EQ(clock.TimeBank, c.bankAfter) << c.timePerMove << " " << c.increment;
    }
}

// Book moves, in a directory of their own (the book file names are fixed).
class ClockedBook : public ClockedSearch {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tess-clock-book-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        // Three records for the initial position: a book hit every time.
        std::ofstream("book.txt") << "e2e4 e7e5\n!\ne2e4 e7e5\n!\ne2e4 e7e5\n";
        CompileBook(BookFiles{}, 1);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    // Six engine moves from the book, each from the initial position.
    void PlaySixBookMoves() {
        for (int i = 0; i < 6; ++i) {
            SetUpSearch("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4);
            request.time = &clock;
            request.book = &book;
            EXPECT_TRUE(ThinkRecorded().empty()) << "book move " << i + 1;
            EXPECT_EQ(Text(result.best), "e2e4");
        }
    }
    BookState book;
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

TEST_F(ClockedBook, ABookMoveNeverLowersTheBank) {
    struct Case {
        int timePerMove;
        int increment;
        bool keepBank;
        double bankAfter;
    };
    // The change per book move is TimePerMove + Increment - 3; a negative
    // one is not made, and a fixed time per move keeps the bank still.
    const Case cases[] = {
        {1, 0, true, 0},         // -2 each, never made
        {1, 2, true, 0},         // 1 + 2 - 3 = 0
        {6, 0, true, 6 * 3.0},   // +3 each
        {0, 12, true, 6 * 9.0},  // +9 each
        {10, 0, false, 0},
    };
    for (const Case& c : cases) {
        clock = ConsoleClock{};
        clock.TimePerMove = c.timePerMove;
        clock.Increment = c.increment;
        clock.KeepTimeBank = c.keepBank;
        book = BookState{};
        PlaySixBookMoves();
        EXPECT_DOUBLE_EQ(clock.TimeBank, c.bankAfter) << c.timePerMove << " " << c.increment;
    }
}

// The time rules of the iterations, on one search whose iterations are known.
class ClockedIterations : public ClockedSearch {
  protected:
    static constexpr const char* Fen =
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    static constexpr int Depth = 5;

    void SetUp() override {
        // The iterations as they run without any time rule.
        SetUpSearch(Fen, Depth);
        reference = ThinkRecorded();
        ASSERT_EQ(reference.size(), static_cast<std::size_t>(Depth));
        SetUpClocked(Fen, Depth);
        Watched = &w;
    }
    // Jump the clock by ms at its first reading in iteration j (NominalDepth
    // j). The clock is read on one check in sixteen, so an iteration may have
    // no reading at all; iterations 3, 5 and 6 of this search have some.
    void JumpDuringIteration(int j, std::int32_t ms) {
        JumpAtNodes = reference[j - 3].nodes + 1;
        JumpMilliseconds = ms;
        clock.Source = ClockJumpingAtNodes;
    }
    std::string BestOfIteration(int j) const {
        const std::string& pv = reference[j - 2].pv;
        return pv.substr(0, pv.find(' '));
    }
    std::vector<Iteration> reference;
};

TEST_F(ClockedIterations, AThirdOfTheMoveTimeSpentStartsNoNewIteration) {
    ASSERT_GT(reference[3].score, reference[2].score - 30);  // no fall below the window
    clock.TimePerMove = 2;
    clock.Increment = 1;
    clock.BaseMoveTime = 3;
    clock.TimeBank = 0.5;
    JumpDuringIteration(5, 1000);  // 1 s > (2 + 0.5) / 3
    const auto lines = ThinkRecorded();
    EXPECT_EQ(lines.size(), 3u);  // the line of iteration 5 is not printed
    EXPECT_EQ(result.state, SearchStop);
    EXPECT_DOUBLE_EQ(clock.ElapsedSeconds, 1.0);
    EXPECT_DOUBLE_EQ(clock.TimeBank, 0.5 + 1 + 2 - 1.0);
    EXPECT_EQ(Text(result.best), BestOfIteration(5));
}

TEST_F(ClockedIterations, TwiceTheBaseMoveTimeSpentStartsNoNewIteration) {
    clock.TimePerMove = 100;
    clock.BaseMoveTime = 0.4;
    JumpDuringIteration(5, 1000);
    EXPECT_EQ(ThinkRecorded().size(), 3u);
    EXPECT_DOUBLE_EQ(clock.TimeBank, 100 - 1.0);
    // With a long base time the same second stops nothing.
    SetUpClocked(Fen, Depth);
    clock.TimePerMove = 100;
    clock.BaseMoveTime = 100;
    JumpDuringIteration(5, 1000);
    EXPECT_EQ(ThinkRecorded().size(), static_cast<std::size_t>(Depth));
    EXPECT_DOUBLE_EQ(clock.TimeBank, 0);  // a search that ends at its depth limit
}

TEST_F(ClockedIterations, AnIterationInterruptedByTheClockChargesTheBank) {
    clock.TimePerMove = 2;
    clock.Increment = 1;
    clock.BaseMoveTime = 3;
    JumpDuringIteration(6, 5000);  // 5 s > 2 + 0: the time check stops
    const auto lines = ThinkRecorded();
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(result.state, SearchStop);
    EXPECT_DOUBLE_EQ(clock.TimeBank, 2 - 5.0 + 1);
    if (Inside(w).PVTable[1][0].from != 0) {
        EXPECT_EQ(result.best, Inside(w).PVTable[1][0]);  // the interrupted iteration's best
    } else {
        EXPECT_EQ(Text(result.best), BestOfIteration(5));
    }
}

TEST_F(ClockedIterations, AFixedTimePerMoveStopsTheSearchAndKeepsTheBankStill) {
    clock.TimePerMove = 2;
    clock.BaseMoveTime = 2;
    clock.KeepTimeBank = false;
    JumpDuringIteration(6, 5000);
    EXPECT_EQ(ThinkRecorded().size(), 4u);
    EXPECT_EQ(result.state, SearchStop);
    EXPECT_DOUBLE_EQ(clock.TimeBank, 0);
}

TEST_F(ClockedIterations, WithoutAClockSettingTheFirstCountedCheckStops) {
    SteppingNow = 0;
    clock.Source = SteppingClock;
    const auto lines = ThinkRecorded();
    // The first reading comes in iteration 3, which is interrupted; the bank
    // is charged only for an interrupted iteration after the third.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(result.state, SearchStop);
    EXPECT_DOUBLE_EQ(clock.ElapsedSeconds, 0.101);
    EXPECT_DOUBLE_EQ(clock.TimeBank, 0);
    EXPECT_NE(result.best.from, 0);
}

}  // namespace
}  // namespace tess
